// Starting a run: Start never copies from a stale plan, so this answers startNow(), which
// the replan cycle emits once a start request's fresh plan is published. The run then gets
// its sequence numbers, its hold on the backup queue and the callbacks that bring its
// progress, its copies and its end back to the model.
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/BackupHold.h"
#include "KorveloCore/Ingest/BackupQueue.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "Platform/Defaults.h"

#include <QPointer>

void IngestModel::startRun()
{
    if (!m_blockers.isEmpty() || !m_settings)
        return;
    const IngestSettings settings = *m_settings;
    if (!claimSequence(settings)) {
        // Another window or a rename took numbers since this plan read them: plan afresh
        // from the stored number, and start from that plan.
        requestStart();
        return;
    }
    if (projectMode() && m_pendingVideoRegistry) {
        try {
            m_pendingVideoRegistry->save(m_project->folder);
        } catch (...) {
            // The rolls are numbered again at the next ingest; the copies need nothing of it.
        }
    }
    RunStart start{settings, m_plans, QDateTime::currentDateTime(), newFiles(), unfinishedMap(), chosen()};
    m_lastCopiedFolders = projectMode() ? copiedFolders(settings) : QStringList();
    m_nothingToCull = projectMode() && m_lastCopiedFolders.isEmpty() && start.newFiles > 0;
    assign(m_leftOnCards, computeLeftOnCards(start.chosen), &IngestModel::leftOnCardsChanged);
    recordBatches(start.unfinished);
    recordNotes();

    const std::shared_ptr<IngestRun> run = IngestRun::create(m_plans, settings, m_ledger);
    m_sequenceDisks = int(std::count_if(m_plans.cbegin(), m_plans.cend(), [](const auto &p) { return !p.copies.isEmpty(); }));
    const std::shared_ptr<BackupHold> hold = holdBackups(*run);
    const QPointer<IngestModel> self(this);
    run->onProgress = [self, chosen = start.chosen](int card, const SourceProgress &progress) {
        if (self)
            self->takeProgress(chosen, card, progress);
    };
    m_copied = std::make_shared<Copied>();
    run->onVerifiedCopies = [copied = m_copied](const PlannedCopy &copy, const QStringList &targets) {
        if (targets.isEmpty())
            return;
        const std::lock_guard guard(copied->lock);
        copied->urls.append(targets.first());
        if (copy.seqn)
            copied->seqn.insert(targets.first(), *copy.seqn);
    };
    // The hold ends with the run, whether or not the window is still there to hear of it.
    run->onFinished = [self, hold, start](const std::optional<QString> &log) {
        if (hold)
            hold->release();
        if (self)
            self->finishRun(start, log);
    };
    // Preparing stacks while copying is not built yet: with prepareStacks on, nothing more
    // starts here.

    m_run = run;
    m_shownRun = ShownRun{m_tree, start.newFiles, m_batches, m_weddingCards};
    assign(m_journalWarning, MaybeText(), &IngestModel::journalWarningChanged);
    setRunState(true, false);
    for (IngestSource &source : m_sources)
        source.progress.reset();
    emit sourcesChanged();
    run->start();
}

bool IngestModel::claimSequence(const IngestSettings &settings)
{
    if (!settings.seqn)
        return true;
    QSet<QString> texts;
    for (const SourcePlan &plan : std::as_const(m_plans))
        for (const PlannedCopy &copy : plan.copies)
            if (copy.seqn)
                texts.insert(*copy.seqn);
    return texts.isEmpty() || SequenceNumber::claim(*settings.seqn, texts.size());
}

// None when the run writes its backups itself.
std::shared_ptr<BackupHold> IngestModel::holdBackups(IngestRun &run) const
{
    // A plan that keeps the backup with the project writes both copies at once and leaves
    // the shared queue to others.
    if (projectMode() && m_project->folderPlan && m_project->folderPlan->backupTogether)
        return nullptr;
    run.backupQueue = BackupQueue::shared();
    return std::make_shared<BackupHold>(run.backupQueue);
}

IngestModel::LeftOnCards IngestModel::computeLeftOnCards(const Sources &chosen) const
{
    LeftOnCards left;
    for (const IngestSource &source : chosen) {
        int otherDates = 0;
        for (const Replanning::OffDate &day : m_offDates.value(source.url)) {
            const auto stored = m_offDateChoices.constFind(day.key);
            const OffDateChoice choice = stored != m_offDateChoices.cend() ? *stored
                : m_project                                              ? defaultChoice(day.key, *m_project)
                                                                         : OffDateChoice::leave;
            if (choice == OffDateChoice::leave)
                otherDates += day.photos;
        }
        if (otherDates > 0)
            left.append({source.name(), otherDates, QStringLiteral("other dates")});
        if (const int unticked = m_leftOutPhotos.value(source.url); unticked > 0)
            left.append({source.name(), unticked, QStringLiteral("folders unticked")});
    }
    return left;
}

QMap<QString, QString> IngestModel::unfinishedMap() const
{
    QMap<QString, QString> unfinished;
    for (const BatchSummary::Batch &batch : m_batches)
        unfinished.insert(unfinishedKey(batch.key), batch.into);
    return unfinished;
}

void IngestModel::recordBatches(const QMap<QString, QString> &unfinished) const
{
    if (unfinished.isEmpty())
        return;
    QMap<QString, QString> stored = unfinishedBatches();
    stored.insert(unfinished);
    QVariantMap values;
    for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry)
        values.insert(entry.key(), entry.value());
    Defaults::standard().setValue(Keys::unfinishedBatches, values);
}

void IngestModel::recordNotes() const
{
    QStringList recent = Defaults::standard().stringListValue(Keys::batchNotesRecent).value_or(QStringList());
    bool changed = false;
    for (const QString &value : m_batchNotes) {
        const QString note = value.trimmed();
        if (note.isEmpty())
            continue;
        recent.removeAll(note);
        recent.prepend(note);
        changed = true;
    }
    if (changed)
        setRecentNotes(recent);
}

void IngestModel::takeProgress(const Sources &chosen, int card, const SourceProgress &progress)
{
    if (card < 0 || card >= chosen.size())
        return;
    const int index = indexOf(chosen[card].url);
    if (index < 0)
        return;
    m_sources[index].progress = progress;
    emit sourcesChanged();
}
