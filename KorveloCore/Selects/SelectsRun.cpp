/*
 * Runs a Copy to Selects and words its outcome. copy() works out the RAW and backup folders from
 * the project and hands the plan to Selects::copy with the shared backup queue; the other
 * functions only build texts from the counts and failure lines given to them.
 */
#include "KorveloCore/Selects/SelectsRun.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Selects/ProjectSelects.h"

#include <algorithm>

namespace SelectsRun {

namespace {

// An alert lists no more failure lines than fit on a screen.
constexpr qsizetype shownFailures = 12;

} // namespace

Selects::CopyResult copy(const QList<Selects::Entry> &plan, const std::optional<Project> &project,
                         const std::function<void(int)> &progress)
{
    // Without a project there is no backup folder, and Selects::copy then makes no backup jobs.
    const std::optional<QString> backup = project ? ProjectSelects::backupRaws(*project) : std::nullopt;
    return Selects::copy(plan, ProjectSelects::raws(project), backup, BackupQueue::shared(), progress);
}

QString taskTitle(int entries)
{
    return QStringLiteral("Copying %1 to Selects").arg(entries);
}

QString copiedText(int copied, int updated, bool backingUp)
{
    QString text = QStringLiteral("%1 photo%2 copied to Selects (checked)")
                       .arg(copied)
                       .arg(copied == 1 ? QString() : QStringLiteral("s"));
    if (updated > 0)
        text += QStringLiteral(", %1 updated").arg(updated);
    if (backingUp)
        text += QStringLiteral("; backing up");
    return text;
}

QString failureMessage(int copied, int entries)
{
    return QStringLiteral("%1 of %2 photos copied to Selects").arg(copied).arg(entries);
}

QString failureDetails(const QStringList &failures)
{
    // first() must not be asked for more lines than the list holds: 3 failures give 3 lines, 20
    // give 12.
    return failures.first(std::min(failures.size(), shownFailures)).join(u'\n');
}

} // namespace SelectsRun
