// Starting a run: Start never copies from a stale plan, so this answers startNow(), which
// the replan cycle emits once a start request's fresh plan is published. The run then gets
// its sequence numbers, its hold on the backup queue and the callbacks that bring its
// progress back into the model's sources, and its copies and its end back here.
#include "Korvelo/IngestModel/IngestRunner.h"

#include "Korvelo/IngestModel/Sources/BackupHold.h"
#include "Korvelo/IngestModel/Sources/CardDoneNotice.h"
#include "Korvelo/IngestModel/Sources/ChangeSignal.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Ingest/SidecarMarks.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Errors/Error.h"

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

// A card's named pipes, sockets and devices stay on it whatever the user chooses: they are
// counted as files, whatever their names, in the order the plan names them.
QList<std::pair<QString, IngestCount>> specialFilesByKind(const QList<SourcePlan> &plans, const QString &card)
{
    QList<std::pair<QString, IngestCount>> kinds;
    for (const SourcePlan &plan : plans) {
        if (plan.root != card)
            continue;
        for (const SourcePlan::Left &entry : plan.left) {
            if (!CardScanner::isSpecialFileKind(entry.why))
                continue;
            auto kind = std::find_if(kinds.begin(), kinds.end(), [&entry](const auto &known) { return known.first == entry.why; });
            if (kind == kinds.end())
                kind = kinds.insert(kinds.end(), {entry.why, IngestCount{}});
            ++kind->second.otherFiles;
        }
    }
    return kinds;
}

} // namespace

void IngestRunner::start()
{
    if (!m_model.blockers().isEmpty() || !m_model.settings())
        return;
    const IngestSettings settings = *m_model.settings();
    if (!claimSequence(settings)) {
        // Another window or a rename took numbers since this plan read them: plan afresh
        // from the stored number, and start from that plan.
        m_model.requestStart();
        return;
    }
    if (m_model.projectMode() && m_model.pendingVideoRegistry()) {
        try {
            if (!m_model.pendingVideoRegistry()->reserve(m_model.project()->folder)) {
                // Another ingest into the project took one of these rolls since this plan
                // read them: two cards must never share a roll folder, so plan afresh.
                m_model.requestStart();
                return;
            }
        } catch (const Korvelo::Error &error) {
            // Copying under rolls nobody reserved could give another card the same roll.
            m_model.alert(QStringLiteral("Copying didn't start."), error.sentence());
            return;
        }
    }
    const QList<SourcePlan> &plans = m_model.plans();
    RunStart start{settings,         plans,           QDateTime::currentDateTime(), m_model.newFiles(), unfinishedMap(),
                   m_model.chosen(), templateWanted(), m_model.projectMode(),       m_model.project()};
    m_lastCopiedFolders = m_model.projectMode() ? copiedFolders(settings) : QStringList();
    m_nothingToCull = m_model.projectMode() && m_lastCopiedFolders.isEmpty() && start.newFiles > 0;
    ChangeSignal::assign(*this, m_leftOnCards, computeLeftOnCards(start.chosen), &IngestRunner::leftOnCardsChanged);
    recordBatches(start.unfinished);
    recordNotes();

    const std::shared_ptr<IngestRun> run = IngestRun::create(plans, settings, m_model.ledger());
    m_sequenceDisks =
        int(std::count_if(plans.cbegin(), plans.cend(), [](const auto &p) { return !p.copies.isEmpty(); }));
    const std::shared_ptr<BackupHold> hold = holdBackups(*run);
    const QPointer<IngestRunner> self(this);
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
    m_shownRun = ShownRun{m_model.tree(), start.newFiles, m_model.batches(), m_model.weddingCards()};
    ChangeSignal::assign(*this, m_journalWarning, MaybeText(), &IngestRunner::journalWarningChanged);
    m_model.setRunState(true, false);
    m_model.clearProgress();
    run->start();
    if (!m_model.projectMode() && m_model.options().pmContactSheets() == IngestOptions::ContactSheets::during)
        QTimer::singleShot(3000, this, [this] {
            // What is copied so far shows while the rest comes in.
            if (m_model.isRunning())
                openInKorvelo();
        });
}

bool IngestRunner::templateWanted() const
{
    const bool wanted = m_model.projectMode() ? m_model.projectApplyTemplate() : m_model.options().applyTemplate();
    return wanted && !m_model.ingestTemplate().isEmpty();
}

std::shared_ptr<SidecarMarks> IngestRunner::sidecarMarks(const IngestSettings &settings,
                                                         const QList<IngestSource> &chosen) const
{
    SidecarMarks::Run marks;
    for (const IngestSource &source : chosen) {
        const QList<SourceFile> recorded = source.files.value_or(QList<SourceFile>());
        const QList<SourceFile> corrected = m_model.correctedFiles(source);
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
    marks.ledger = m_model.ledger();
    return std::make_shared<SidecarMarks>(std::move(marks));
}

// The copy threads hold no model: what they learn goes into shared lists the end reads.
void IngestRunner::installCopyCallbacks(IngestRun &run, const RunStart &start)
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

void IngestRunner::startPreparing(IngestRun &run, const RunStart &start)
{
    m_preparer.reset();
    if (!m_model.options().prepareStacks())
        return;
    const int processors = QThread::idealThreadCount();
    const bool faces = m_model.projectMode()
        && Defaults::standard().boolValue(QStringLiteral("peopleAfterIngest")).value_or(true)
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
    ChangeSignal::assign(*this, m_preparing, std::optional<Preparing>(Preparing{}), &IngestRunner::preparingChanged);
    m_prepTimer.start();
}

bool IngestRunner::claimSequence(const IngestSettings &settings)
{
    if (!settings.seqn)
        return true;
    QSet<QString> texts;
    for (const SourcePlan &plan : m_model.plans())
        for (const PlannedCopy &copy : plan.copies)
            if (copy.seqn)
                texts.insert(*copy.seqn);
    return texts.isEmpty() || SequenceNumber::claim(*settings.seqn, texts.size());
}

// None when the run writes its backups itself.
std::shared_ptr<BackupHold> IngestRunner::holdBackups(IngestRun &run) const
{
    // A plan that keeps the backup with the project writes both copies at once and leaves
    // the shared queue to others.
    const std::optional<Project> &project = m_model.project();
    if (m_model.projectMode() && project->folderPlan && project->folderPlan->backupTogether)
        return nullptr;
    run.backupQueue = BackupQueue::shared();
    return std::make_shared<BackupHold>(run.backupQueue);
}

IngestRunner::LeftOnCards IngestRunner::computeLeftOnCards(const QList<IngestSource> &chosen) const
{
    LeftOnCards left;
    for (const IngestSource &source : chosen) {
        IngestCount otherDates;
        IngestCount undated;
        for (const Replanning::OffDate &day : m_model.offDates().value(source.url))
            if (m_model.offDateChoice(day.key) == IngestModel::OffDateChoice::leave)
                (day.key == Replanning::undatedKey ? undated : otherDates) += day.count;
        if (!otherDates.isEmpty())
            left.append({source.name(), otherDates, QStringLiteral("other dates")});
        if (!undated.isEmpty())
            left.append({source.name(), undated, QStringLiteral("no capture date")});
        if (const IngestCount unticked = m_model.leftOutPhotos().value(source.url); !unticked.isEmpty())
            left.append({source.name(), unticked, QStringLiteral("folders unticked")});
        for (const auto &[kind, count] : specialFilesByKind(m_model.plans(), source.url))
            left.append({source.name(), count, kind});
    }
    return left;
}

QMap<QString, QString> IngestRunner::unfinishedMap() const
{
    QMap<QString, QString> unfinished;
    for (const BatchSummary::Batch &batch : m_model.batches())
        unfinished.insert(m_model.unfinishedKey(batch.key), batch.into);
    return unfinished;
}

void IngestRunner::recordBatches(const QMap<QString, QString> &unfinished) const
{
    if (unfinished.isEmpty())
        return;
    QMap<QString, QString> stored = IngestModel::unfinishedBatches();
    stored.insert(unfinished);
    QVariantMap values;
    for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry)
        values.insert(entry.key(), entry.value());
    Defaults::standard().setValue(IngestModel::Keys::unfinishedBatches, values);
}

void IngestRunner::recordNotes() const
{
    QStringList recent =
        Defaults::standard().stringListValue(IngestModel::Keys::batchNotesRecent).value_or(QStringList());
    bool changed = false;
    for (const QString &value : m_model.batchNotes()) {
        const QString note = value.trimmed();
        if (note.isEmpty())
            continue;
        recent.removeAll(note);
        recent.prepend(note);
        changed = true;
    }
    if (changed)
        IngestModel::setRecentNotes(recent);
}

void IngestRunner::takeProgress(const QList<IngestSource> &chosen, int card, const SourceProgress &progress)
{
    if (card < 0 || card >= chosen.size())
        return;
    const int index = m_model.indexOf(chosen[card].url);
    if (index < 0)
        return;
    using State = SourceProgress::State;
    const std::optional<SourceProgress> &before = m_model.sources()[index].progress;
    const std::optional<State> previous = before ? std::optional<State>(before->state) : std::nullopt;
    m_model.setProgress(index, progress);
    const IngestSource &source = m_model.sources()[index];
    if (!source.isVolume)
        return;
    // A card with a backup is ejected once that backup is done; one without, at the end;
    // one whose clips were left for the video ingest stays for it.
    const bool ejectNow = m_model.options().ejectWhenDone() && !source.ejected && progress.clipsLeft.isEmpty();
    if (previous == State::backingUp && progress.state == State::done && ejectNow)
        eject(source);
    const bool wasChecked = previous == State::backingUp || previous == State::done;
    if (!wasChecked && (progress.state == State::backingUp || progress.state == State::done))
        showCardDone(source, progress);
}

void IngestRunner::showCardDone(const IngestSource &source, const SourceProgress &progress)
{
    const QPointer<IngestRunner> self(this);
    CardDoneNotice::show(QFileInfo(source.url).fileName(), progress.copied, source.ejected,
                         progress.state == SourceProgress::State::backingUp, progress.stayingOnCard(),
                         [self, url = source.url] {
                             if (!self)
                                 return;
                             const int index = self->m_model.indexOf(url);
                             if (index >= 0 && !self->m_model.sources()[index].ejected)
                                 self->eject(self->m_model.sources()[index]);
                         });
}
