/*
 * Keeps one ingest window for the delegate and links it to the main window. A request creates the
 * window or adds its sources to the existing one, then applies the mode and brings it to the
 * front. Folders the ingest hands back open as tabs, without taking the screen from someone busy
 * culling.
 */
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/Shell/IngestModeChoice.h"

#include <QDateTime>

namespace {

// Keys used more recently than this mean the photographer is culling: a finished ingest
// must not take the screen from them.
constexpr qint64 cullingPauseSeconds = 60;

} // namespace

void AppDelegate::openCopiedFolders(const QStringList &folders, bool recursive)
{
    const QDateTime lastKey = m_main.cullKeys().lastKeyActivity;
    // All three must hold: a library is open, a key has been used, and that was under 60 seconds
    // ago. At 59 seconds the window stays where it is; at 60 it comes forward.
    const bool culling = m_main.library() && lastKey.isValid()
                         && lastKey.secsTo(QDateTime::currentDateTimeUtc()) < cullingPauseSeconds;
    m_main.sheetTabs().open(folders, true, true, recursive, culling);
    if (!culling)
        bringForward();
}

void AppDelegate::openIngestWindow(const IngestRequest &request)
{
    // Read before the window is shown below, since afterwards it would be true for every request.
    const bool wasVisible = m_ingest && m_ingest->isVisible();
    if (m_ingest) {
        for (const QString &source : request.extraSources)
            m_ingest->model().addSource(source, false, std::nullopt);
    } else {
        m_ingest = new IngestWindow(request.extraSources);
        const QPointer<AppDelegate> self(this);
        // Set once, when the window is created; later requests reuse the window with these
        // callbacks in place.
        m_ingest->model().runner().setOnOpenInKorvelo([self](const QStringList &folders, bool recursive) {
            if (self)
                self->openCopiedFolders(folders, recursive);
        });
        m_ingest->model().runner().setOnOpenVideoIngest([self](const QStringList &cards) {
            if (self)
                self->showVideoIngest(cards);
        });
    }
    IngestModeChoice::apply(m_ingest->model(), request, wasVisible, [this] { return m_main.sheetTargets().projectHere(); });
    m_ingest->show();
    m_ingest->raise();
    m_ingest->activateWindow();
}

IngestWindow *AppDelegate::ingestWindow() const
{
    return m_ingest;
}

void AppDelegate::openTask()
{
    // With no ingest window, or one that is idle, there is no running task to show, so the backup
    // log opens instead.
    if (!m_ingest || !m_ingest->model().isRunning()) {
        m_main.backgroundStatus().showBackupLog();
        return;
    }
    m_ingest->show();
    m_ingest->raise();
    m_ingest->activateWindow();
}
