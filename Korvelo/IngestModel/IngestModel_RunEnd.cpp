// The end of a run, on the main thread, while the window still exists (the backup hold was
// given back before this, window or not): the project's own folders, the model back to
// finished, a fresh plan, the batches of a complete run struck off, the news posted, the
// folder sequence moved on and Live Ingest carried on.
#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Ingest/BackupQueue.h"
#include "KorveloCore/Ingest/IngestPlanner.h"
#include "KorveloCore/Ingest/PMFolders.h"
#include "Platform/Defaults.h"
#include "Platform/Notifications.h"

#include <algorithm>

void IngestModel::finishRun(const RunStart &start, const std::optional<QString> &log)
{
    finishCopies(start);
    makeOwnFolders();
    noteStarProblems();
    noteJournalFailures();
    assign(m_logURL, log.value_or(QString()), &IngestModel::logURLChanged);
    setRunState(false, true);
    replan();
    if (runComplete(start))
        forgetBatches(start.unfinished);
    announceEnd(start);
    postIngested(start);
    openAfterRun(start);
    if (!runIncomplete())
        advanceFolderSequence(start.settings);
    liveRunEnded();
    recordRun(start);
}

bool IngestModel::runIncomplete() const
{
    return std::any_of(m_sources.cbegin(), m_sources.cend(), [](const IngestSource &source) {
        const auto &p = source.progress;
        return p && (p->removed || p->stopped || !p->failures.isEmpty());
    });
}

bool IngestModel::runComplete(const RunStart &start) const
{
    int copied = 0;
    for (const IngestSource &source : m_sources)
        if (source.progress)
            copied += source.progress->copied;
    return !runIncomplete() && copied >= start.newFiles;
}

void IngestModel::forgetBatches(const QMap<QString, QString> &unfinished) const
{
    if (unfinished.isEmpty())
        return;
    QVariantMap values;
    const QMap<QString, QString> stored = unfinishedBatches();
    for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry)
        if (!unfinished.contains(entry.key()))
            values.insert(entry.key(), entry.value());
    Defaults::standard().setValue(Keys::unfinishedBatches, values);
}

void IngestModel::postIngested(const RunStart &start)
{
    const QStringList folders = projectMode() ? QStringList{m_project->folder}
                                              : IngestPlanner::jobFolders(start.plans, start.settings);
    Notifications::center().post(ingested, this, {{QStringLiteral("folders"), folders}});
}

void IngestModel::advanceFolderSequence(const IngestSettings &settings)
{
    const bool foldersUseIt = settings.pm && settings.pm->usesSequence();
    const bool namesUseIt = m_pmRename && PMFolders::hasSequence(settings.renameTemplate.text());
    if (!foldersUseIt && !namesUseIt)
        return;
    const int by = m_sequenceDisks < 1 ? 0 : (settings.pm && !settings.pm->mergeDisks ? m_sequenceDisks : 1);
    setPmFolderSequence(PMFolders::advanceSequence(m_pmFolderSequence, by));
}

void IngestModel::noteJournalFailures()
{
    // The run lists a backup the journal refused among its card's backup failures, with
    // the journal's own error, which names the journal.
    const QString journal = BackupQueue::shared()->url();
    if (journal.isEmpty())
        return;
    for (const IngestSource &source : std::as_const(m_sources)) {
        if (!source.progress)
            continue;
        for (const QString &failure : source.progress->backupFailures) {
            if (!failure.contains(journal))
                continue;
            const QString error = failure.mid(failure.indexOf(QStringLiteral(": ")) + 2);
            assign(m_journalWarning,
                   MaybeText(QStringLiteral("Some backups could not be added to the backup list and will be lost if "
                                            "Korvelo quits before they are copied. ")
                             + error),
                   &IngestModel::journalWarningChanged);
            return;
        }
    }
}
