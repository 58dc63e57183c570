#include "Korvelo/Shell/AppDelegate.h"

#include <QMainWindow>
#include "Korvelo/Shell/LaunchArguments.h"
#include "Korvelo/Shell/OpenedPaths.h"
#include "Korvelo/Shell/SpaceSaverOffer.h"
#include "Korvelo/Shell/Updater.h"
#include "Korvelo/Shell/WelcomeWindow.h"
#include "Platform/Defaults.h"

#include <QFileInfo>

void AppDelegate::launch(bool testRun)
{
    if (!testRun)
        Updater::start();
    if (!testRun && !m_quietUntilReopen)
        bringForward();
    if (testRun) {
        m_main.window()->show();
        m_main.window()->lower();
    }

    if (const std::optional<QStringList> sources = LaunchArguments::ingestPaths(m_arguments)) {
        if (showIngest)
            showIngest(*sources);
        const std::optional<QString> last = Defaults::standard().stringValue(QStringLiteral("lastFolder"));
        if (last && QFileInfo::exists(*last))
            m_main.open({*last}, true, false, false, false);
    } else if (const std::optional<QString> folder = LaunchArguments::folderArgument(m_arguments)) {
        m_main.open({*folder}, true, false, false, false);
    } else if (!m_quietUntilReopen) {
        startup();
    }

    if (!testRun && !m_quietUntilReopen && !WelcomeWindow::showIfFirstOpen())
        SpaceSaverOffer::showIfNotOffered();

    m_launchFinished = true;
    if (!m_pendingOpen.isEmpty())
        openDropped(std::exchange(m_pendingOpen, {}));
}

void AppDelegate::startup()
{
    m_main.sessionSettled = true;
    const QString operation = Defaults::standard().stringValue(QStringLiteral("startupOperation")).value_or(QString());
    if (operation == QLatin1String("empty")) {
        m_main.newTab();
    } else if (operation == QLatin1String("open")) {
        m_main.newTab();
        if (!m_main.window()->isVisible())
            bringForward();
        m_main.pickFolderForTab(true);
    } else if (operation == QLatin1String("ingest")) {
        m_main.newTab();
        if (showIngest)
            showIngest({});
    } else if (!m_main.restoreSession() && !m_openedFolder) {
        // The folders asked for while launching fill the window instead.
        m_main.newTab();
    }
}

void AppDelegate::openDropped(const QStringList &paths)
{
    m_quietUntilReopen = false;
    bringForward();
    const OpenedPaths::Sheets sheets = OpenedPaths::sort(paths);
    for (const QString &folder : sheets.folders)
        m_main.open({folder}, true, true, false, false);
    for (const OpenedPaths::FileGroup &group : sheets.files) {
        m_main.open({group.folder}, true, true, false, false);
        if (!m_main.library())
            continue;
        m_main.dropSelection = MainController::DropSelection{m_main.library(), group.selection,
                                                             QDateTime::currentDateTimeUtc()};
        if (m_main.mode() == MainController::Mode::loupe)
            m_main.showGrid();
        m_main.applyDropSelection();
    }
}

void AppDelegate::bringForward()
{
    QMainWindow *window = m_main.window();
    window->show();
    window->raise();
    window->activateWindow();
}
