// Starting a run: Start never copies from a stale plan, so this answers startNow(), which
// the replan cycle emits once a start request's fresh plan is published. The run then gets
// its sequence numbers, its hold on the backup queue and the callbacks that bring its
// progress, its copies and its end back to the model.
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/BackupHold.h"
#include "Korvelo/IngestModel/CardDoneNotice.h"
#include "Korvelo/IngestModel/ChangeSignal.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Ingest/BackupQueue.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Ingest/SidecarMarks.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Defaults.h"

#include <QFileInfo>
#include <QPointer>
#include <QThread>

namespace {

bool isRaw(const QString &name)
{
    return FileKinds::rawExtensions().contains(QFileInfo(name).suffix().toLower());
}

// The stack preparation takes RAW files, and JPEG-like files without a RAW partner.
bool stackWanted(const QString &name, const QSet<QString> &rawStems)
{
    static const QSet<QString> jpegLike{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
                                        QStringLiteral("hif")};
    const QFileInfo info(name);
    if (isRaw(name))
        return true;
    return jpegLike.contains(info.suffix().toLower())
        && !rawStems.contains((info.path() + QLatin1Char('/') + info.completeBaseName()).toLower());
}

} // namespace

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
    RunStart start{settings,      m_plans,        QDateTime::currentDateTime(), newFiles(), unfinishedMap(),
                   chosen(),      templateWanted(), projectMode(),               m_project};
    m_lastCopiedFolders = projectMode() ? copiedFolders(settings) : QStringList();
    m_nothingToCull = projectMode() && m_lastCopiedFolders.isEmpty() && start.newFiles > 0;
    ChangeSignal::assign(*this, m_leftOnCards, computeLeftOnCards(start.chosen), &IngestModel::leftOnCardsChanged);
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
    installCopyCallbacks(*run, start);
    // The hold ends with the run, whether or not the window is still there to hear of it.
    run->onFinished = [self, hold, start](const std::optional<QString> &log) {
        if (hold)
            hold->release();
        if (self)
            self->finishRun(start, log);
    };
    startPreparing(*run, start);

    m_run = run;
    m_shownRun = ShownRun{m_tree, start.newFiles, m_batches, m_weddingCards};
    ChangeSignal::assign(*this, m_journalWarning, MaybeText(), &IngestModel::journalWarningChanged);
    setRunState(true, false);
    for (IngestSource &source : m_sources)
        source.progress.reset();
    emit sourcesChanged();
    run->start();
    if (!projectMode() && m_options.pmContactSheets() == ContactSheets::during)
        QTimer::singleShot(3000, this, [this] {
            // What is copied so far shows while the rest comes in.
            if (m_running)
                openInKorvelo();
        });
}

bool IngestModel::templateWanted() const
{
    return (projectMode() ? projectApplyTemplate() : m_options.applyTemplate()) && !ingestTemplate().isEmpty();
}

std::shared_ptr<SidecarMarks> IngestModel::sidecarMarks(const IngestSettings &settings, const Sources &chosen) const
{
    SidecarMarks::Run marks;
    for (const IngestSource &source : chosen) {
        const QList<SourceFile> recorded = source.files.value_or(QList<SourceFile>());
        const QList<SourceFile> corrected = correctedFiles(source);
        for (int i = 0; i < recorded.size(); ++i) {
            if (corrected[i].captureDate != recorded[i].captureDate)
                marks.clockFixes.insert(recorded[i].url, corrected[i].captureDate);
            if (isRaw(recorded[i].url))
                marks.rawBases.insert(SidecarMarks::rawBase(recorded[i].url));
        }
    }
    marks.primary = settings.primary;
    marks.backup = settings.backup;
    marks.queue = BackupQueue::shared();
    marks.ledger = m_ledger;
    return std::make_shared<SidecarMarks>(std::move(marks));
}

// The copy threads hold no model: what they learn goes into shared lists the end reads.
void IngestModel::installCopyCallbacks(IngestRun &run, const RunStart &start)
{
    m_copied = std::make_shared<Copied>();
    m_marks = sidecarMarks(start.settings, start.chosen);
    run.onVerifiedCopies = [copied = m_copied, marks = m_marks, templated = start.applyTemplate](
                               const PlannedCopy &copy, const QStringList &targets) {
        const std::optional<QString> problem = marks->mark(copy, targets);
        const bool forTemplate =
            templated && !targets.isEmpty() && (isRaw(copy.name) || IPTC::embedsMetadata(copy.name));
        if (!problem && !forTemplate)
            return;
        const std::lock_guard guard(copied->lock);
        if (problem)
            copied->starProblems.append(*problem);
        if (!forTemplate)
            return;
        for (const QString &target : targets)
            copied->files.append({target, copy.name});
        if (copy.seqn)
            copied->seqn.insert(copy.name, *copy.seqn);
    };
}

void IngestModel::startPreparing(IngestRun &run, const RunStart &start)
{
    m_preparer.reset();
    if (!m_options.prepareStacks())
        return;
    const int processors = QThread::idealThreadCount();
    const bool faces = projectMode() && Defaults::standard().boolValue(QStringLiteral("peopleAfterIngest")).value_or(true)
        && Defaults::standard().boolValue(QStringLiteral("peopleDuringIngest")).value_or(false);
    m_preparer = m_services.stackPreparer(processors > 7 ? processors / 4 : 2, faces);
    if (!m_preparer)
        return;
    QSet<QString> rawStems;
    for (const SourcePlan &plan : start.plans)
        for (const PlannedCopy &copy : plan.copies)
            if (isRaw(copy.name)) {
                const QFileInfo info(copy.name);
                rawStems.insert((info.path() + QLatin1Char('/') + info.completeBaseName()).toLower());
            }
    run.onVerified = [preparer = m_preparer, rawStems](const PlannedCopy &copy, const QString &primary) {
        if (stackWanted(copy.name, rawStems))
            preparer->add(primary);
    };
    ChangeSignal::assign(*this, m_preparing, std::optional<Preparing>(Preparing{}), &IngestModel::preparingChanged);
    m_prepTimer.start();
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
    using State = SourceProgress::State;
    const std::optional<State> previous =
        m_sources[index].progress ? std::optional<State>(m_sources[index].progress->state) : std::nullopt;
    m_sources[index].progress = progress;
    emit sourcesChanged();
    const IngestSource &source = m_sources[index];
    if (!source.isVolume)
        return;
    // A card with a backup is ejected once that backup is done; one without, at the end.
    if (previous == State::backingUp && progress.state == State::done && m_options.ejectWhenDone() && !source.ejected)
        eject(source);
    const bool wasChecked = previous == State::backingUp || previous == State::done;
    if (!wasChecked && (progress.state == State::backingUp || progress.state == State::done))
        showCardDone(source, progress);
}

void IngestModel::showCardDone(const IngestSource &source, const SourceProgress &progress)
{
    const QPointer<IngestModel> self(this);
    CardDoneNotice::show(QFileInfo(source.url).fileName(), progress.copied, source.ejected,
                         progress.state == SourceProgress::State::backingUp, [self, url = source.url] {
                             if (!self)
                                 return;
                             const int index = self->indexOf(url);
                             if (index >= 0 && !self->m_sources[index].ejected)
                                 self->eject(self->m_sources[index]);
                         });
}
