#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Windows/AfterModal.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include <QMainWindow>
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "Korvelo/Shell/ApplicationBus.h"
#include "Korvelo/Shell/QuitQuestion.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Photos/Housekeeping.h"
#include "Platform/Settings/Defaults.h"

#include <QApplication>
#include <QDialog>
#include <QUrl>

namespace {

// Window-modal dialogs would hold the quit up; they are ended without their input.
void endSheets()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            dialog->reject();
    }
}

} // namespace

void AppDelegate::reopen()
{
    if (m_quietUntilReopen) {
        m_quietUntilReopen = false;
        bringForward();
        startup();
        return;
    }
    QMainWindow *window = m_main.window();
    if (window->isVisible() && !window->isMinimized())
        return;
    bringForward();
    if (m_main.sheetTabs().tabs().isEmpty())
        m_main.sheetTabs().newTab();
}

void AppDelegate::openURLs(const QStringList &urls)
{
    QStringList paths;
    for (const QString &text : urls) {
        const QUrl url(text);
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty())
        return;
    m_openedFolder = true;
    // Paths already waiting have their handing-over on its way.
    const bool handOverPending = !m_pendingOpen.isEmpty();
    m_pendingOpen.append(paths);
    if (!m_launchFinished || handOverPending)
        return;
    // Under a modal question (the cull mode of a folder opened a moment ago) the paths
    // wait for its answer: opening them now would stack a second question over it.
    AfterModal::run(this, [this] { openDropped(std::exchange(m_pendingOpen, {})); });
}

void AppDelegate::performAction(const QString &name)
{
    if (name == ApplicationBus::spaceSaverAction() && showSpaceSaver)
        showSpaceSaver();
}

bool AppDelegate::shouldTerminate()
{
    if (!m_main.metadataPanels().mayCloseInfo())
        return false;
    // Every question is answered before anything is ended: a later Keep Running keeps the
    // uploads too.
    SheetOutput &output = m_main.sheetOutput();
    const std::optional<Alert> questions[] = {
        QuitQuestion::askAboutUploads(output.uploadRunning(), m_selfTestRun),
        QuitQuestion::ask(BackupQueue::shared()->waiting().connected, m_selfTestRun),
    };
    for (const std::optional<Alert> &question : questions) {
        if (question && (alertRunner ? alertRunner(*question) : question->runModal()) != QuitQuestion::quitAnyway)
            return false;
    }
    output.cancelUploads();
    endSheets();
    return true;
}

void AppDelegate::requestQuit()
{
    if (shouldTerminate())
        QCoreApplication::quit();
}

void AppDelegate::willQuit()
{
    m_main.sheetTabs().windowWillClose();
    Housekeeping::stop();
    PeopleScanner::shared().stop();
    Defaults::standard().sync();
}
