#include "Korvelo/Shell/AppDelegate.h"

#include <QMainWindow>
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Shell/Launch/FirstFrame.h"
#include "Korvelo/Shell/Launch/FirstPaintPages.h"
#include "Korvelo/Shell/Launch/LaunchArguments.h"
#include "Korvelo/Shell/OpenedPaths.h"
#include "Korvelo/Shell/Updates/PluginInstaller.h"
#include "Korvelo/Shell/Home/SpaceSaverOffer.h"
#include "Korvelo/Shell/Updates/Updater.h"
#include "Korvelo/Shell/Home/WelcomeWindow.h"
#include "KorveloCore/Metadata/EditingAids/PM6Importer.h"
#include "Platform/Settings/Defaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>

namespace {

Q_LOGGING_CATEGORY(launchLog, "korvelo.launch")

// On a pool thread at low priority: the copy must not hold up the first window. The
// result comes back to the main thread, where the delegate may be gone already.
void installLightroomPlugin(const QPointer<AppDelegate> &delegate)
{
    QThreadPool::globalInstance()->start([delegate] {
        const QString result = PluginInstaller::installIfNeeded();
        const bool lightroomRunning = LightroomClassic::onThisMachine().isRunning();
        QMetaObject::invokeMethod(qApp, [delegate, result, lightroomRunning] {
            qCInfo(launchLog) << "Korvelo plug-in:" << result;
            const std::optional<Alert> alert = PluginInstaller::restartAlert(result, lightroomRunning);
            if (!alert || !delegate)
                return;
            if (delegate->alertRunner)
                delegate->alertRunner(*alert);
            else
                alert->runModal();
        }, Qt::QueuedConnection);
    }, QThread::LowPriority);
}

} // namespace

void AppDelegate::launch(bool testRun)
{
    // While the rest of the launch runs, before the window is shown.
    if (!m_quietUntilReopen)
        FirstPaintPages::prepare(*m_main.window());
    // Photo Mechanic 6's settings, tried at each launch until one import found them; only
    // settings still unset here are filled.
    if (!testRun && !PM6Importer::imported())
        PM6Importer::run(false);
    if (!testRun)
        Updater::start();
    if (!testRun && !m_quietUntilReopen)
        bringForward();
    if (testRun) {
        m_main.window()->show();
        m_main.window()->lower();
    }
    // Not in a quiet launch at login, which keeps the window back until the user reopens.
    if (!m_quietUntilReopen
        && LaunchArguments::showsHome(m_arguments, testRun,
                                      Defaults::standard().boolValue(QStringLiteral("showHomeAtLaunch")),
                                      qEnvironmentVariableIsSet("KV_HOME")))
        // After everything the launch opens; a folder the desktop asked to open meanwhile,
        // or the session restored, keeps the Home screen away unless it was asked for.
        QMetaObject::invokeMethod(
            this,
            [this, asked = qEnvironmentVariableIsSet("KV_HOME")] {
                if (asked || (!m_openedFolder && !m_restoredSession))
                    showHome();
            },
            Qt::QueuedConnection);

    if (const std::optional<QStringList> sources = LaunchArguments::ingestPaths(m_arguments)) {
        if (showIngest)
            showIngest({*sources, std::nullopt, false, false});
        const std::optional<QString> last = Defaults::standard().stringValue(QStringLiteral("lastFolder"));
        if (last && QFileInfo::exists(*last))
            m_main.sheetTabs().open({*last}, true, false, false, false);
    } else if (SelfTestDispatch::start(*this, m_arguments, selfTests)) {
        // The test goes on through timers and ends the process itself.
    } else if (const std::optional<QString> folder = LaunchArguments::folderArgument(m_arguments)) {
        m_main.sheetTabs().open({*folder}, true, false, false, false);
    } else if (!m_quietUntilReopen) {
        startup();
    }

    m_launchFinished = true;
    if (!m_pendingOpen.isEmpty())
        openDropped(std::exchange(m_pendingOpen, {}));

    // After the folders the launch opens, whose questions come first: one window at a time.
    if (!testRun && !m_quietUntilReopen) {
        const auto offer = [self = QPointer<AppDelegate>(this)] {
            if (self)
                self->offerSpaceSaver();
        };
        // Without the welcome, the offer's window waits for the main window's first frame,
        // which building it would otherwise hold up.
        const auto offerAfterWork = [self = QPointer<AppDelegate>(this)] {
            if (self)
                self->offerSpaceSaverAfterFirstSheet();
        };
        if (!WelcomeWindow::showIfFirstOpen(offerAfterWork))
            FirstFrame::then(m_main.window(), offer);
        installLightroomPlugin(this);
    }
}

void AppDelegate::offerSpaceSaver()
{
    if (showSpaceSaver)
        SpaceSaverOffer::showIfNotOffered();
}

void AppDelegate::offerSpaceSaverAfterFirstSheet()
{
    if (m_main.library()) {
        offerSpaceSaver();
        return;
    }
    disconnect(m_offerAfterFirstSheet);
    m_offerAfterFirstSheet = connect(&m_main.sheetTabs(), &SheetTabs::tabBarRefreshed, this, [this] {
        if (!m_main.library())
            return;
        disconnect(m_offerAfterFirstSheet);
        offerSpaceSaver();
    });
}

void AppDelegate::startup()
{
    m_main.sheetTabs().settleSession();
    const QString operation = Defaults::standard().stringValue(QStringLiteral("startupOperation")).value_or(QString());
    if (operation == QLatin1String("empty")) {
        m_main.sheetTabs().newTab();
    } else if (operation == QLatin1String("open")) {
        m_main.sheetTabs().newTab();
        if (!m_main.window()->isVisible())
            bringForward();
        m_main.sheetTabs().pickFolderForTab(true);
    } else if (operation == QLatin1String("ingest")) {
        m_main.sheetTabs().newTab();
        if (showIngest)
            showIngest({});
    } else {
        m_restoredSession = m_main.sheetTabs().restoreSession();
        // The folders asked for while launching fill the window instead.
        if (!m_restoredSession && !m_openedFolder)
            m_main.sheetTabs().newTab();
    }
}

void AppDelegate::openDropped(const QStringList &paths)
{
    m_quietUntilReopen = false;
    bringForward();
    const OpenedPaths::Sheets sheets = OpenedPaths::sort(paths);
    for (const QString &folder : sheets.folders)
        m_main.sheetTabs().open({folder}, true, true, false, false);
    for (const OpenedPaths::FileGroup &group : sheets.files) {
        m_main.sheetTabs().open({group.folder}, true, true, false, false);
        if (!m_main.library())
            continue;
        m_main.sheetTabs().holdDropSelection(group.selection);
        if (m_main.place().mode() == MainController::Mode::loupe)
            m_main.showGrid();
        m_main.sheetTabs().applyDropSelection();
    }
}

void AppDelegate::bringForward()
{
    QMainWindow *window = m_main.window();
    window->show();
    window->raise();
    window->activateWindow();
}
