// The end of a run, on the main thread, while the window still exists (the backup hold was
// given back before this, window or not), in this order: the background work that follows
// the copy, the project's own folders, the sidecar report, the model back to finished, a
// fresh plan, the batches of a complete run struck off, the chime and ejecting, the news
// posted, the folder sequence moved on, the copies opened, Live Ingest carried on, and the
// speed, the project's record and the people scan.
#include "Korvelo/IngestModel/IngestRunner.h"

#include "Korvelo/Common/Desktop/Chime.h"
#include "Korvelo/IngestModel/Sources/ChangeSignal.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/LiveIngest.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Backup/IngestLogging.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Ingest/Settings/PMFolders.h"
#include "KorveloCore/Ingest/SidecarMarks.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/OperationQueue.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Desktop/Notifications.h"

#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

void IngestRunner::finishRun(const RunStart &start, const std::optional<QString> &log)
{
    keepStartMode(start);
    finishCopies(start);
    makeOwnFolders();
    noteStarProblems();
    noteJournalFailures();
    m_model.setLogURL(log.value_or(QString()));
    m_model.setRunState(false, true);
    m_model.setCopyAll(false);
    m_model.replan();
    if (runComplete(start))
        forgetBatches(start.unfinished);
    announceEnd();
    postIngested(start);
    if (!incomplete())
        advanceFolderSequence(start.settings);
    openAfterRun();
    m_model.live().runEnded();
    recordRun();
}

void IngestRunner::finishCopies(const RunStart &start)
{
    writeVideoReports(start);
    if (m_preparer) {
        const int processors = QThread::idealThreadCount();
        m_preparer->speedUp(processors <= 3 ? 2 : processors < 16 ? processors / 2 : 8);
    }
    if (start.applyTemplate)
        applyTemplateToCopies();
}

namespace {

// The reports of clips met on photo cards: nobody waits for them, so they run below the
// interface and the photo work that follows an ingest. Never destroyed, so quitting never
// waits on a report.
OperationQueue &videoReportQueue()
{
    static auto *queue = new OperationQueue(QStringLiteral("korvelo.video-reports"), 1, 10);
    return *queue;
}

} // namespace

void IngestRunner::writeVideoReports(const RunStart &start)
{
    if (!m_run)
        return;
    const QHash<QString, quint64> hashes = m_run->xxh64Snapshot();
    if (hashes.isEmpty())
        return;
    videoReportQueue().add([self = QPointer<IngestRunner>(this), write = m_services.videoReports,
                                          plans = start.plans, hashes, settings = start.settings,
                                          started = start.started] {
        const IngestServices::VideoReport report = write(plans, hashes, settings.primary, settings.backup, started);
        MainThread::post([self, written = report.written] {
            if (self)
                ChangeSignal::assign(*self, self->m_videoReportsWritten, written,
                                     &IngestRunner::videoReportsWrittenChanged);
        });
    });
}

// Fresh sequence numbers are taken here, on the main thread and in one step, before the
// work starts; nothing is stored back afterwards, so numbers a rename or another ingest
// takes meanwhile are never handed out twice.
void IngestRunner::applyTemplateToCopies()
{
    QList<CopiesTemplate::Copy> files;
    QMap<QString, QString> seqn;
    {
        const std::lock_guard guard(m_copied->lock);
        files = m_copied->files;
        seqn = m_copied->seqn;
    }
    if (files.isEmpty())
        return;
    m_templateRunning = true;
    const MetadataTemplate metadata = m_model.ingestTemplate();
    ChangeSignal::assign(*this, m_templating,
                         MaybeText(QStringLiteral("Applying template to %1 files").arg(files.size())),
                         &IngestRunner::templatingChanged);
    const QList<CopiesTemplate::Numbered> numbered = CopiesTemplate::number(files, seqn, metadata.usesSequence());
    QThreadPool::globalInstance()->start([self = QPointer<IngestRunner>(this), metadata, numbered] {
        const QStringList failures = CopiesTemplate::apply(metadata, numbered);
        MainThread::post([self, failures] {
            if (!self)
                return;
            ChangeSignal::assign(*self, self->m_templating, CopiesTemplate::failureSummary(failures),
                                 &IngestRunner::templatingChanged);
            self->m_templateRunning = false;
            for (const std::function<void()> &action : std::exchange(self->m_afterTemplate, {}))
                action();
        });
    });
}

void IngestRunner::afterTemplate(const std::function<void()> &action)
{
    if (m_templateRunning)
        m_afterTemplate.append(action);
    else
        action();
}

void IngestRunner::noteStarProblems()
{
    QStringList problems;
    {
        const std::lock_guard guard(m_copied->lock);
        problems.swap(m_copied->starProblems);
    }
    MaybeText warning;
    if (!problems.isEmpty()) {
        warning = QString::number(problems.size()) + QStringLiteral(" photo")
            + (problems.size() == 1 ? QStringLiteral("'s") : QStringLiteral("s'"))
            + QStringLiteral(" camera stars, lock or clock fix didn't reach the sidecar: ")
            + problems.mid(0, 3).join(QStringLiteral("; ")) + (problems.size() > 3 ? QStringLiteral("…") : QString())
            + QStringLiteral(". The stars are still in the RAW files.");
        qCWarning(lcIngest).noquote() << QStringLiteral("Korvelo ingest: %1").arg(*warning);
    }
    ChangeSignal::assign(*this, m_starWarning, warning, &IngestRunner::starWarningChanged);
}

void IngestRunner::announceEnd()
{
    Chime::play(incomplete() ? Chime::basso : Chime::glass);
    if (!m_model.options().ejectWhenDone())
        return;
    // A card whose clips were left for the video ingest stays for it.
    for (const IngestSource &source : QList<IngestSource>(m_model.sources()))
        if (source.isVolume && !source.ejected && source.progress
            && source.progress->state == SourceProgress::State::done && source.progress->clipsLeft.isEmpty())
            eject(source);
}

void IngestRunner::openAfterRun()
{
    if (m_model.projectMode()) {
        const IngestModel::Sources &sources = m_model.sources();
        const bool copiedAny = std::any_of(sources.cbegin(), sources.cend(), [](const IngestSource &source) {
            return source.progress && source.progress->filesDone >= 1;
        });
        if (copiedAny && m_model.options().openCopiedWhenDone())
            afterTemplate([self = QPointer<IngestRunner>(this)] {
                if (self)
                    self->openCopied();
            });
        return;
    }
    if (m_model.live().isRound())
        return;
    using ContactSheets = IngestOptions::ContactSheets;
    const ContactSheets sheets = m_model.options().pmContactSheets();
    if (sheets == ContactSheets::after && !incomplete())
        afterTemplate([self = QPointer<IngestRunner>(this)] {
            if (self)
                self->openInKorvelo();
        });
    else if (sheets == ContactSheets::during)
        openInKorvelo();
}

void IngestRunner::recordRun()
{
    recordSpeed();
    markProjectIngested();
    scanPeople();
}

std::optional<double> IngestRunner::measuredSpeed(const QList<IngestSource> &sources)
{
    qint64 bytes = 0;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    for (const IngestSource &source : sources) {
        if (!source.progress || source.progress->bytesDone <= 0)
            continue;
        const SourceProgress &progress = *source.progress;
        bytes += progress.bytesDone;
        if (progress.started && (!start || *progress.started < *start))
            start = progress.started;
        if (progress.finished && (!end || *progress.finished > *end))
            end = progress.finished;
    }
    // Half a gigabyte at least: a short copy mostly measures the start and the cache.
    if (!start || !end || *end <= *start || bytes <= 500'000'000)
        return std::nullopt;
    const double seconds = double(start->msecsTo(*end)) / 1000.0;
    return double(bytes) / 1'000'000.0 / seconds;
}

void IngestRunner::recordSpeed() const
{
    if (const std::optional<double> measured = measuredSpeed(m_model.sources()))
        Defaults::standard().setValue(speedKey, *measured);
}

double IngestRunner::speed()
{
    return Defaults::standard().doubleValue(speedKey).value_or(120.0);
}

void IngestRunner::markProjectIngested()
{
    if (!m_model.projectMode() || incomplete() || !m_model.project() || m_model.project()->ingested)
        return;
    Project project = *m_model.project();
    project.ingested = true;
    try {
        ProjectStore::update(project);
    } catch (const Project::Failure &failure) {
        // Left unmarked: the next complete ingest tries again.
        qCWarning(lcIngest) << "The project could not be marked ingested:" << failure.what();
        return;
    }
    m_model.setProject(project);
}

void IngestRunner::scanPeople()
{
    const bool scan = m_model.projectMode() && m_model.project()
        && Defaults::standard().boolValue(QStringLiteral("peopleAfterIngest")).value_or(true);
    const bool facesDuring = m_preparer && m_preparer->collectsFaces();
    if (scan && !facesDuring)
        m_services.peopleScan(*m_model.project());
    if (!m_preparer)
        return;
    const std::optional<Project> project = scan ? m_model.project() : std::nullopt;
    m_preparer->finish([self = QPointer<IngestRunner>(this), scanAfter = facesDuring && scan, project] {
        if (!self)
            return;
        self->m_prepTimer.stop();
        self->m_preparer.reset();
        ChangeSignal::assign(*self, self->m_preparing, std::optional<Preparing>(), &IngestRunner::preparingChanged);
        if (scanAfter)
            self->m_services.peopleScan(*project);
    });
}

// A mode changed while copying would end the run by the other mode's rules: a project
// marked ingested with nothing copied into it, no folder sequence moved on, the wrong
// folders opened. The run ends in the mode it started in.
void IngestRunner::keepStartMode(const RunStart &start)
{
    if (m_model.projectMode() == start.projectMode)
        return;
    if (!start.projectMode) {
        m_model.setClassic(true);
        return;
    }
    if (!m_model.project())
        m_model.setProject(start.project);
    m_model.setClassic(false);
}

bool IngestRunner::runComplete(const RunStart &start) const
{
    int copied = 0;
    for (const IngestSource &source : m_model.sources())
        if (source.progress)
            copied += source.progress->copied;
    return !incomplete() && copied >= start.newFiles;
}

void IngestRunner::forgetBatches(const QMap<QString, QString> &unfinished) const
{
    if (unfinished.isEmpty())
        return;
    QVariantMap values;
    const QMap<QString, QString> stored = IngestModel::unfinishedBatches();
    for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry)
        if (!unfinished.contains(entry.key()))
            values.insert(entry.key(), entry.value());
    Defaults::standard().setValue(IngestModel::Keys::unfinishedBatches, values);
}

// The news goes out from the model, as the windows know it.
void IngestRunner::postIngested(const RunStart &start)
{
    const QStringList folders = m_model.projectMode() ? QStringList{m_model.project()->folder}
                                                      : IngestPlanner::jobFolders(start.plans, start.settings);
    Notifications::center().post(IngestModel::ingested, &m_model, {{QStringLiteral("folders"), folders}});
}

void IngestRunner::advanceFolderSequence(const IngestSettings &settings)
{
    IngestOptions &options = m_model.options();
    const bool foldersUseIt = settings.pm && settings.pm->usesSequence();
    const bool namesUseIt = options.pmRename() && PMFolders::hasSequence(settings.renameTemplate.text());
    if (!foldersUseIt && !namesUseIt)
        return;
    const int by = m_sequenceDisks < 1 ? 0 : (settings.pm && !settings.pm->mergeDisks ? m_sequenceDisks : 1);
    options.setPmFolderSequence(PMFolders::advanceSequence(options.pmFolderSequence(), by));
}

namespace {

QString journalWarningText(const QString &error)
{
    return QStringLiteral("Some backups could not be added to the backup list and will be lost if Korvelo quits "
                          "before they are copied. ")
        + error;
}

} // namespace

void IngestRunner::noteJournalFailures()
{
    // The run lists a backup the journal refused among its card's backup failures, with
    // the journal's own error, which names the journal.
    if (const std::optional<QString> sidecars = m_marks ? m_marks->journalFailure() : std::nullopt) {
        ChangeSignal::assign(*this, m_journalWarning, MaybeText(journalWarningText(*sidecars)),
                             &IngestRunner::journalWarningChanged);
        return;
    }
    const QString journal = BackupQueue::shared()->url();
    if (journal.isEmpty())
        return;
    for (const IngestSource &source : m_model.sources()) {
        if (!source.progress)
            continue;
        for (const QString &failure : source.progress->backupFailures) {
            if (!failure.contains(journal))
                continue;
            const QString error = failure.mid(failure.indexOf(QStringLiteral(": ")) + 2);
            ChangeSignal::assign(*this, m_journalWarning, MaybeText(journalWarningText(error)),
                                 &IngestRunner::journalWarningChanged);
            return;
        }
    }
}
