// The backup part of the status line and the navigator's background task rows: each
// backup drive's state, the work of the background helpers and what waits for the user.
#include "Korvelo/MainWindow/BackgroundStatus.h"

#include "Korvelo/BackupActivity/BackupActivity.h"
#include "Korvelo/BackupActivity/BackupLog.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Window/WindowViews.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Backup/BackupStatus.h"

#include <QLabel>

namespace {

// A plugin report younger than this means the catalogue is open and takes the jobs itself.

TaskRow row(const QString &title, double fraction, TaskRow::State state, std::optional<QString> detail = std::nullopt)
{
    TaskRow made;
    made.title = title;
    made.fraction = fraction;
    made.state = state;
    made.detail = std::move(detail);
    return made;
}

// The row of a drive whose jobs await their destination: why, in the queue's words, and
// the folder offered to be chosen again when it may be the one that lost its mark.
TaskRow awaitedRow(const BackupQueue::Awaited &awaited)
{
    TaskRow made = row(awaited.problem, 0, TaskRow::State::Problem);
    if (awaited.mayBeChosenAgain) {
        made.key = BackgroundStatus::chooseAgainPrefix + awaited.destination.folder;
        made.action = BackgroundStatus::chooseAgainAction;
    }
    return made;
}

// Problem rows for drives that can't take their backups, and done rows for drives that
// are up to date. A drive still copying gives no row: the activity feed shows the copying.
// The system disk is always there, so it gives none unless a chosen folder on it is awaited.
void driveRows(QList<TaskRow> &problems, QList<TaskRow> &done)
{
    const std::shared_ptr<BackupQueue> queue = BackupQueue::shared();
    for (const QString &drive : queue->drivesInUse()) {
        const std::optional<BackupQueue::Awaited> awaited = queue->awaitedOn(drive);
        if (drive == QLatin1String("/") && !awaited)
            continue;
        const BackupDriveState state = queue->state(drive);
        const BackupStatus::Line line = BackupStatus::line(state, drive);
        if (!state.connected && awaited)
            problems.append(awaitedRow(*awaited));
        else if (!state.connected || state.full)
            problems.append(row(line.text, 0, TaskRow::State::Problem));
        else if (line.upToDate)
            done.append(row(line.text + (state.lastBackedUp ? QStringLiteral(" as of ") + BackupLog::timeText(*state.lastBackedUp)
                                                           : QString()),
                            1.0, TaskRow::State::Done));
    }
}

// What the navigator redraws for: rows that differ only in their state are the same. The
// act offered counts: one sentence may come with it or without.
bool sameRows(const QList<TaskRow> &a, const QList<TaskRow> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const TaskRow &x, const TaskRow &y) {
        return x.title == y.title && x.detail == y.detail && x.fraction == y.fraction && x.key == y.key
            && x.action == y.action;
    });
}

} // namespace

std::optional<QString> BackgroundStatus::folderToChooseAgain(const QString &key)
{
    if (!key.startsWith(chooseAgainPrefix))
        return std::nullopt;
    return key.mid(chooseAgainPrefix.size());
}

BackgroundStatus::BackgroundStatus(const ShownLibrary &sheet, const ParentWindow &window, const WindowViews &views,
                                   const SheetProject &project)
    : m_sheet(sheet)
    , m_window(window)
    , m_views(views)
    , m_project(project)
{
}

void BackgroundStatus::refreshBackupStatus()
{
    QList<TaskRow> rows;
    QList<TaskRow> done;
    driveRows(rows, done);
    const QList<TaskRow> activity = BackupActivity::shared().rows();
    rows += activity.isEmpty() ? done : activity;

    const std::shared_ptr<Library> &library = m_sheet.library();
    const std::optional<Project> project =
        library && !library->folders().isEmpty() ? Project::containing(library->folders().first()) : std::nullopt;
    const BackgroundStatus::BackgroundSources &sources = backgroundSources;
    if (project && sources.unbatchedLiveRequests) {
        if (const int unbatched = sources.unbatchedLiveRequests(Project::standardised(project->home.value_or(project->folder)));
            unbatched > 0)
            rows.append(row(QString::number(unbatched) + QStringLiteral(" live-request photo") + (unbatched == 1 ? QString() : QStringLiteral("s"))
                                + QStringLiteral(" not in a batch yet"),
                            0, TaskRow::State::Problem, QStringLiteral("Copy to Selects for their batch puts them in")));
    }
    if (sources.peopleScanner)
        rows += sources.peopleScanner();
    rows += ThumbBuilder::shared().rows();
    if (const int waiting = sources.lightroomWaiting ? sources.lightroomWaiting() : 0; waiting > 0) {
        const std::optional<QDateTime> seen = sources.lightroomSeen ? sources.lightroomSeen() : std::nullopt;
        if (!LightroomLink::Settings{.seen = seen}.lightroomOpen())
            rows.append(row(QString::number(waiting) + QStringLiteral(" waiting for Lightroom"), 0, TaskRow::State::Working,
                            QStringLiteral("Sent when you open the event's catalogue")));
    }
    if (!sameRows(rows, m_views.views().navigator->background()))
        m_views.views().navigator->setBackground(rows);

    QLabel *label = m_views.views().statusBar->backupLabel();
    const QColor waitingColor = QColor::fromRgbF(0.82f, 0.82f, 0.82f);
    if (project && project->backupPath) {
        const QString drive = BackupQueue::drive(*project->backupPath);
        const BackupStatus::Line line = BackupStatus::line(BackupQueue::shared()->state(*project->backupPath), drive);
        label->setText(line.text);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, line.upToDate ? QColor::fromRgbF(0.45f, 0.82f, 0.5f) : waitingColor);
        label->setPalette(palette);
    } else {
        label->clear();
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, waitingColor);
        label->setPalette(palette);
    }
    m_views.views().statusBar->relayout();
}
