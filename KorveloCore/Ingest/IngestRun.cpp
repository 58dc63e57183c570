/*
 * Copies the planned files of one or more cards to a primary folder and an optional backup,
 * keeping progress and a log. start() opens the destinations and gives each card a thread;
 * runCard() queues that card's files, and copyFile() finds their places, copies them and hands
 * each good copy to recordCopy(). The last card to end posts cardsEnded() to the main thread,
 * which writes the log for onFinished. m_lock guards the progress, the arrivals and the flags; the
 * plans and opened destinations are set before the threads start and only read while they run.
 */
#include "KorveloCore/Ingest/IngestRun.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/IngestRunFaults.h"
#include "KorveloCore/Ingest/Planning/PlacedCopy.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/Support/Leftovers.h"
#include "Platform/Drives/Destinations.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Threads/OperationQueue.h"
#include "Platform/Errors/SystemError.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <condition_variable>
#include <thread>
#include <vector>

namespace {

QString entryName(const QString &path)
{
    // cleanPath() drops a trailing slash, without which fileName() would be empty:
    // "/Volumes/CARD/" gives "CARD".
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

// The clips a card keeps beside its photos, by path on the card: the scan of a card with a
// DCIM folder never lists them, so they are named rather than left without a word.
QStringList clipsBesidePhotos(const QString &root)
{
    QStringList clips;
    for (const SourceFile &file : CardScanner::videoBesidePhotos(root))
        if (VideoProject::isVideoFile(file.url))
            clips.append(VideoProject::relativePath(file, root));
    return clips;
}

QString parentOf(const QString &path)
{
    // A path without a slash comes back whole, as left() takes a negative length to mean
    // everything.
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

// Where `folder` lies below the chosen folder of `destination`: empty for the folder itself.
QString placeBelow(const Destination &destination, const QString &folder)
{
    const QString place = Volumes::resolved(folder);
    // Only lengths are compared, so `folder` must resolve to the chosen folder or a place below
    // it. With "/Volumes/Disk/Photos" chosen (20 characters), "/Volumes/Disk/Photos/2024/May" is
    // cut at 21, past the slash, and gives "2024/May".
    return place.size() > destination.folder.size() ? place.sliced(destination.folder.size() + 1) : QString();
}


QString linkedFolder(const QString &target)
{
    return QStringLiteral("Couldn't write %1: a folder on its way is a link to another place, and copies never go "
                          "through links.")
        .arg(target);
}

// A failure told of the file the user knows, not of the descriptor's path it was written through.
VerifiedCopy::Failure toldOfShown(const VerifiedCopy::Failure &failure, const std::vector<DestinationFolder::Place> &places)
{
    // Matched by path, so a failure about anything but these targets, such as the card's own file,
    // passes through unchanged.
    for (const DestinationFolder::Place &place : places) {
        if (failure.url() == place.path)
            return failure.toldOf(place.path, place.shown);
    }
    return failure;
}

// A target a crash left in place before its copy was recorded holds the card file's
// bytes already: it counts as copied, and only the other targets are written.
QString copyOrFind(const SourceFile &source, const QStringList &targets, const VerifiedCopy::Progress &progress,
                   const VerifiedCopy::XXHashSink &xxhash)
{
    const PlacedCopy::Targets found = PlacedCopy::sort(source, targets);
    if (!found.missing.isEmpty())
        return VerifiedCopy::copy(source.pathBytes(), source.url, found.missing, progress, xxhash);
    // Nothing is copied here, so the whole size is reported at once; otherwise the card's bytes
    // would never reach their total. The hash found while sorting goes to the sink just as a
    // copy's would.
    progress(source.size);
    if (xxhash)
        xxhash(found.xxh64);
    // Relies on sort() having set the digest whenever no target is missing.
    return *found.digest;
}

} // namespace

namespace {

// The runs whose cards' threads may still run, for the program's end to cancel and wait
// for. Never destroyed: a thread stuck in a drive outlives the exit handlers.
struct LiveIngestRuns
{
    std::mutex mutex;
    std::condition_variable cardEnded;
    // Weak, so this list never keeps a finished run alive; start() clears out the expired entries.
    std::vector<std::weak_ptr<IngestRun>> runs;
    // Counts threads, not runs: a run with three cards adds three.
    int cardThreads = 0;
};

LiveIngestRuns &liveIngestRuns()
{
    static auto *live = new LiveIngestRuns;
    return *live;
}

void noteCardThreadEnded()
{
    LiveIngestRuns &live = liveIngestRuns();
    {
        // The lock ends before the notify, so a woken cancelAll() doesn't run straight into a held
        // mutex.
        const std::scoped_lock lock(live.mutex);
        --live.cardThreads;
    }
    live.cardEnded.notify_all();
}

} // namespace

std::shared_ptr<IngestRun> IngestRun::create(QList<SourcePlan> plans, IngestSettings settings,
                                             std::shared_ptr<IngestLedger> ledger)
{
    // A run must be owned by a shared_ptr before start(), which calls shared_from_this() and
    // weak_from_this().
    return std::shared_ptr<IngestRun>(new IngestRun(std::move(plans), std::move(settings), std::move(ledger)));
}

IngestRun::IngestRun(QList<SourcePlan> plans, IngestSettings settings, std::shared_ptr<IngestLedger> ledger)
    : m_plans(std::move(plans))
    , m_settings(std::move(settings))
    , m_ledger(std::move(ledger))
    , m_runID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    // Builds the per-card lists in step with m_plans, so one card number indexes them all;
    // m_arrived holds one flag per planned copy. Whether the card's root is a mount point is noted
    // now, while the card is expected to be there.
    for (const SourcePlan &plan : m_plans) {
        SourceProgress progress;
        progress.filesTotal = int(plan.copies.size());
        progress.bytesTotal = plan.bytes();
        m_progress.append(progress);
        m_arrived.append(QList<bool>(plan.copies.size(), false));
        m_cardMounted.append(Volumes::shared().isMountPoint(plan.root));
    }
}

IngestRun::~IngestRun()
{
    if (m_backupObserver)
        Notifications::center().removeObserver(*m_backupObserver);
}

QStringList IngestRun::destinations() const
{
    // The primary comes first, and the rest of the run counts on it: index 0 is the primary, index
    // 1 the backup.
    QStringList result{m_settings.primary};
    if (m_settings.backup)
        result.append(*m_settings.backup);
    return result;
}

void IngestRun::start()
{
    // The queue and the callbacks must be set before start(), since the card threads read them
    // without a lock.
    if (backupQueue) {
        // Held weakly, so the observer doesn't keep the run alive; the destructor removes it.
        const std::weak_ptr<IngestRun> weak = weak_from_this();
        m_backupObserver = Notifications::center().observe(
            BackupQueue::jobDone, backupQueue.get(),
            [weak](const Notification &notification) {
                if (const auto self = weak.lock())
                    self->backupDone(notification);
            },
            Notifications::Delivery::MainThread);
    }
    const QStringList targets = destinations();
    m_log.add(IngestLog::started(m_settings.job, QDateTime::currentDateTime()));
    // Has to come before the threads: they read m_opened, m_refusals and m_belowChosen without a
    // lock.
    openDestinations(targets);
    takeOverBackups();

    {
        // The full count is set before the first thread starts. Counted up one by one, a quick
        // first card could bring it to zero and end the run while others were still to start.
        const std::lock_guard guard(m_lock);
        m_cardsRunning = int(m_plans.size());
    }
    if (m_plans.isEmpty()) {
        // Posted rather than called, so a run without cards ends the same way as one with cards.
        MainThread::post([self = shared_from_this()] { self->cardsEnded(); });
        return;
    }
    {
        LiveIngestRuns &live = liveIngestRuns();
        const std::scoped_lock lock(live.mutex);
        std::erase_if(live.runs, [](const std::weak_ptr<IngestRun> &run) { return run.expired(); });
        live.runs.push_back(weak_from_this());
        // All cards are counted before any thread runs, so cancelAll() can't see zero between two
        // starts.
        live.cardThreads += int(m_plans.size());
    }
    for (int card = 0; card < m_plans.size(); ++card)
        std::thread([self = shared_from_this(), card, targets]() mutable {
            self->runCard(card, targets);
            // The thread lets go of the run before it is counted as ended. Once cancelAll() sees
            // zero, no card thread still holds a run or is about to destroy one.
            self.reset();
            noteCardThreadEnded();
        }).detach();
}

bool IngestRun::cancelAll(std::chrono::milliseconds limit)
{
    LiveIngestRuns &live = liveIngestRuns();
    std::unique_lock lock(live.mutex);
    // cancel() takes the run's m_lock while live.mutex is held. Code holding an m_lock must
    // therefore never take live.mutex, or the two could wait for each other.
    for (const std::weak_ptr<IngestRun> &each : live.runs)
        if (const std::shared_ptr<IngestRun> run = each.lock())
            run->cancel();
    // wait_for() releases the mutex while it waits, which lets ending threads count themselves
    // off. False means the limit passed with threads still running.
    return live.cardEnded.wait_for(lock, limit, [&live] { return live.cardThreads == 0; });
}

// Each destination is written only where its chosen folder is found with its mark; the
// chosen folder is never made, and the folders below it are made as the copies need them.
void IngestRun::openDestinations(const QStringList &destinations)
{
    const qsizetype written = copiedTo(destinations).size();
    for (qsizetype index = 0; index < destinations.size(); ++index) {
        m_log.add(IngestLog::destination(destinations[index]));
        // Called for each destination, found or not, so the lists it fills keep the same indexes
        // as `destinations`, and m_refusals.last() below is this one's reason.
        if (openDestination(destinations[index], index < written))
            continue;
        if (index > 0)
            m_log.add(IngestLog::backupDriveNotConnected());
        m_log.add(IngestLog::waitingForDrive(m_refusals.last()));
    }
}

bool IngestRun::openDestination(const QString &destination, bool writtenByRun)
{
    const Destinations::Choice chosen = Destinations::shared().forRun(destination);
    std::optional<DestinationFolder> opened;
    QString refusal = chosen.refusal;
    if (chosen.destination) {
        DestinationFolder::Location where;
        // Opened even when the run won't write there, so the log can tell whether the drive is
        // connected.
        opened = DestinationFolder::open(*chosen.destination, &where);
        refusal = where.problem(*chosen.destination);
    }
    m_belowChosen.append(chosen.destination ? placeBelow(*chosen.destination, destination) : QString());
    m_refusals.append(refusal);
    const bool found = opened.has_value();
    // A backup left to the queue is let go again here: its entry stays empty, and the run doesn't
    // hold that drive.
    m_opened.push_back(writtenByRun ? std::move(opened) : std::nullopt);
    return found;
}

std::optional<qsizetype> IngestRun::destinationGone(qsizetype written) const
{
    // Every entry below `written` must be open. copyFile() may ask because placesOf() has already
    // turned down a file with an unopened destination.
    for (qsizetype index = 0; index < written; ++index) {
        if (!m_opened[index]->isStillThere())
            return index;
    }
    return std::nullopt;
}

QString IngestRun::belowChosen(qsizetype destination, const QString &name) const
{
    const QString &folder = m_belowChosen.at(destination);
    // With "2024/May" below the chosen folder, "IMG_1.JPG" becomes "2024/May/IMG_1.JPG".
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

void IngestRun::cancel()
{
    // Only sets the flag; copyFile() looks at it as each file's turn comes, and endCard() once
    // more for the final state.
    const std::lock_guard guard(m_lock);
    m_cancelled = true;
}

QStringList IngestRun::copiedTo(const QStringList &destinations) const
{
    // With a queue, the run writes the primary alone and the queue makes the backup later; without
    // one, it writes both itself. Loops over m_opened must stop at this list's size.
    return backupQueue && destinations.size() >= 2 ? destinations.first(1) : destinations;
}

// What a crash left in the folders this card is about to fill, once per folder: each
// leftover holds a whole photo, and nothing else ever removes it.
void IngestRun::sweepLeftovers(int card, const QStringList &destinations) const
{
    QSet<QString> folders;
    for (qsizetype index = 0; index < copiedTo(destinations).size(); ++index) {
        if (!m_opened[index])
            continue;
        const QString destination = m_opened[index]->path();
        // The set folds the copies of one folder into a single entry, so hundreds of photos bound
        // for one folder cause one sweep.
        for (const PlannedCopy &copy : m_plans[card].copies)
            folders.insert(parentOf(destination + QLatin1Char('/') + belowChosen(index, copy.name)));
    }
    for (const QString &folder : std::as_const(folders))
        Leftovers::sweepCopiesOnce(folder);
}

void IngestRun::runCard(int card, const QStringList &destinations)
{
    // Comes before this card's first copy is queued, so the sweep doesn't meet copies this card
    // has under way.
    sweepLeftovers(card, destinations);
    const SourcePlan &plan = m_plans[card];
    // Said of the card as the run finds it, so a card that reads "all copied" can't hide
    // a photo the scan passed over for its name.
    QStringList hidden;
    for (const QString &path : CardScanner::hiddenFiles(plan.root))
        hidden.append(entryName(path));
    QStringList left;
    for (const SourcePlan::Left &file : plan.left)
        left.append(entryName(file.url));
    const QStringList clips = m_settings.namesClipsBesidePhotos ? clipsBesidePhotos(plan.root) : QStringList();
    update(card, false, [&hidden, &left, &clips](SourceProgress &progress) {
        progress.state = SourceProgress::State::copying;
        progress.started = QDateTime::currentDateTimeUtc();
        progress.hiddenFiles = hidden;
        progress.leftOnCard = left;
        progress.clipsLeft = clips;
    });
    m_log.add(IngestLog::sourceStarted(plan.root, int(plan.copies.size()), plan.alreadyCopied));
    if (!hidden.isEmpty())
        m_log.add(IngestLog::hiddenFilesLeft(hidden));
    if (!clips.isEmpty())
        m_log.add(IngestLog::clipsLeft(clips));
    for (const SourcePlan::Left &file : plan.left)
        m_log.add(IngestLog::leftOnCard(entryName(file.url), file.why));
    {
        // At least one file is in flight, even if the setting is zero or negative. The jobs
        // capture `this` and `destinations` by reference, so they must all end before this block
        // does; waitUntilIdle() sees to that.
        OperationQueue queue(QStringLiteral("Ingest card %1").arg(card + 1), std::max(filesInFlight, 1));
        for (int index = 0; index < plan.copies.size(); ++index)
            queue.add([this, card, index, &destinations] { copyFile(card, index, destinations); });
        for (int index = 0; index < m_missingBackups.value(card).size(); ++index)
            queue.add([this, card, index] { makeMissingBackup(card, index); });
        queue.waitUntilIdle();
    }
    endCard(card);
    bool last = false;
    {
        const std::lock_guard guard(m_lock);
        // Counted down under the lock, so exactly one thread sees zero and cardsEnded() is posted
        // once. The posted call holds a shared_ptr, which keeps the run alive until it has run.
        last = --m_cardsRunning == 0;
    }
    if (last)
        MainThread::post([self = shared_from_this()] { self->cardsEnded(); });
}

void IngestRun::copyFile(int card, int index, const QStringList &destinations)
{
    bool cancelled = false;
    bool stopNoted = false;
    bool removed = false;
    {
        // The flags are copied out together, so the long copy below runs without the lock.
        const std::lock_guard guard(m_lock);
        cancelled = m_cancelled;
        stopNoted = m_progress[card].stopped;
        removed = m_progress[card].removed;
    }
    if (cancelled) {
        if (!stopNoted)
            update(card, false, [](SourceProgress &progress) { progress.stopped = true; });
        return;
    }
    // Files still queued after the card was pulled are not failures of their own; endCard() names
    // them as not copied.
    if (removed)
        return;

    const PlannedCopy &copy = m_plans[card].copies[index];
    // True when fewer folders are written than chosen, which means the backup is left to the
    // queue.
    const bool queued = copiedTo(destinations).size() < destinations.size();
    const std::optional<std::vector<DestinationFolder::Place>> places = placesOf(card, copy);
    // placesOf() has already logged and counted the failure; reporting it here would count the
    // file twice.
    if (!places)
        return;
    // `targets` are the paths written through, `shown` the ones the user knows. Both follow the
    // order of the destinations, and messages, ledger and callbacks get `shown`.
    QStringList targets;
    QStringList shown;
    for (const DestinationFolder::Place &place : *places) {
        targets.append(place.path);
        shown.append(place.shown);
    }
    VerifiedCopy::XXHashSink xxhash;
    // Hashes of video files are kept under their planned name, for xxh64Snapshot() to hand out.
    if (copy.name.startsWith(QLatin1String("Video/"))) {
        xxhash = [this, name = copy.name](std::uint64_t digest) {
            const std::lock_guard guard(m_lock);
            m_xxh64.insert(name, digest);
        };
    }
    const auto progress = [this, card](std::int64_t bytes) {
        // `bytes` is a step to add, not a running total, as several files of one card report at
        // the same time.
        update(card, true, [bytes](SourceProgress &p) { p.bytesDone += bytes; });
    };
    QString digest;
    try {
        digest = copyOrFind(copy.source, targets, progress, xxhash);
    } catch (const VerifiedCopy::Failure &failure) {
        // Asked first, because a pulled card makes the copy fail too: the card is then marked
        // removed and the file isn't listed as a failure.
        if (sourceGone(card)) {
            update(card, false, [](SourceProgress &p) { p.removed = true; });
            return;
        }
        fileFailed(card, copy, QString::fromUtf8(toldOfShown(failure, *places).what()));
        return;
    }
    // A drive pulled during the copy took it along: not a copy the user can see.
    if (const std::optional<qsizetype> gone = destinationGone(qsizetype(places->size()))) {
        fileFailed(card, copy, QString::fromUtf8(VerifiedCopy::Failure::cantWrite(shown.at(*gone), ENODEV).what()));
        return;
    }
    if (const IngestRunFaults::Hooks *hooks = IngestRunFaults::current(); hooks && hooks->copyPlaced)
        hooks->copyPlaced(shown.first());
    recordCopy(card, index, digest, shown, queued);
}

std::optional<std::vector<DestinationFolder::Place>> IngestRun::placesOf(int card, const PlannedCopy &copy)
{
    // All or nothing: one unusable destination fails the file before anything is copied, and the
    // failure is reported here, so the caller gets no places and only returns.
    std::vector<DestinationFolder::Place> places;
    for (qsizetype index = 0; index < copiedTo(destinations()).size(); ++index) {
        if (!m_opened[index]) {
            fileFailed(card, copy, m_refusals[index]);
            return std::nullopt;
        }
        // Asked again for each file, as a drive can go at any time after it was opened.
        if (!m_opened[index]->isStillThere()) {
            const QString target = m_opened[index]->path() + QLatin1Char('/') + belowChosen(index, copy.name);
            fileFailed(card, copy, QString::fromUtf8(VerifiedCopy::Failure::cantWrite(target, ENODEV).what()));
            return std::nullopt;
        }
        int error = 0;
        DestinationFolder::Place place = m_opened[index]->place(belowChosen(index, copy.name), error);
        // A folder below the destination that is a link (a job folder pointing at the
        // system disk or at another job) would take the copy wherever it points. Any
        // other folder that can't be made fails the copy itself.
        if (error != 0) {
            fileFailed(card, copy, error == ELOOP ? linkedFolder(place.shown)
                                                  : QString::fromUtf8(VerifiedCopy::Failure::cantWrite(
                                                        parentOf(place.shown), error).what()));
            return std::nullopt;
        }
        places.push_back(std::move(place));
    }
    return places;
}

void IngestRun::fileFailed(int card, const PlannedCopy &copy, const QString &description)
{
    const QString name = entryName(copy.source.url);
    m_log.add(IngestLog::failed(name, description));
    update(card, false, [&](SourceProgress &p) {
        p.failures.append(name + QStringLiteral(": ") + description);
        // A failed file counts as done but not as copied: with 2 failures among 40 files,
        // filesDone ends at 40 and `copied` at 38.
        ++p.filesDone;
    });
}

void IngestRun::recordCopy(int card, int index, const QString &digest, const QStringList &targets, bool queued)
{
    const PlannedCopy &copy = m_plans[card].copies[index];
    // The job first: once the ledger vouches for the copy, a re-ingest skips the file, and
    // a crash in between must leave the backup pending, never forgotten.
    if (queued)
        queueBackup(card, copy, targets.first(), digest);
    // Only the primary copy goes in the ledger, even when the backup was written in the same pass.
    m_ledger->record(copy.source, digest, targets.first());
    if (onVerifiedCopies)
        onVerifiedCopies(copy, targets);
    if (onVerified)
        onVerified(copy, targets.first());
    m_log.add(IngestLog::ok(entryName(copy.source.url), copy.name, digest.left(16)));
    {
        const std::lock_guard guard(m_lock);
        // Set last, once the copy is recorded, so endCard() lists as not copied just the files
        // that never got this far.
        m_arrived[card][index] = true;
    }
    update(card, true, [](SourceProgress &p) {
        ++p.filesDone;
        ++p.copied;
    });
}

void IngestRun::endCard(int card)
{
    bool cancelled = false;
    {
        const std::lock_guard guard(m_lock);
        cancelled = m_cancelled;
    }
    update(card, false, [cancelled](SourceProgress &p) {
        p.finished = QDateTime::currentDateTimeUtc();
        // A cancelled run fails the card even if all its files had arrived.
        if (cancelled) {
            p.stopped = true;
            p.state = SourceProgress::State::failed;
        } else if (p.failures.isEmpty() && !p.removed) {
            // Backups that failed count as reported. With 5 in all, 3 done and 1 failed make 4, so
            // the card is still backing up; at 4 done and 1 failed it has failed. With no backups
            // 0 < 0 is false, and the card is done.
            const int reported = p.backupDone + int(p.backupFailures.size());
            p.state = reported < p.backupTotal ? SourceProgress::State::backingUp
                      : p.backupFailures.isEmpty() ? SourceProgress::State::done
                                                   : SourceProgress::State::failed;
        } else {
            p.state = SourceProgress::State::failed;
        }
    });
    const SourcePlan &plan = m_plans[card];
    SourceProgress progress;
    QList<bool> arrived;
    {
        // Copied under the lock, so the log lines below are built from one consistent state
        // without holding it.
        const std::lock_guard guard(m_lock);
        progress = m_progress[card];
        arrived = m_arrived[card];
    }
    if (!progress.removed) {
        m_log.add(IngestLog::sourceEnded(entryName(plan.root), progress.state, progress.stayingOnCard()));
        return;
    }
    m_log.add(IngestLog::sourceRemoved(entryName(plan.root), progress.copied, progress.filesTotal));
    for (int index = 0; index < plan.copies.size(); ++index) {
        // Files that failed before the card was pulled are named here as well, since they didn't
        // arrive either.
        if (!arrived[index])
            m_log.add(IngestLog::notCopied(entryName(plan.copies[index].source.url)));
    }
}

void IngestRun::cardsEnded()
{
    m_opened.clear(); // every card's thread has ended: nothing holds the drives now
    m_log.add(IngestLog::finished(QDateTime::currentDateTime()));
    // The log is written only for a listener; without onFinished, no file is made here.
    if (!onFinished)
        return;
    onFinished(writeLog());
}

std::optional<QString> IngestRun::writeLog() const
{
    // The file is named after the time of this call, not the start of the run, and a second call
    // makes a second file.
    return m_log.write(m_settings.job);
}

SourceProgress IngestRun::progress(int card) const
{
    const std::lock_guard guard(m_lock);
    // value() gives a default SourceProgress for a card number out of range, where at() would not
    // be allowed.
    return m_progress.value(card);
}

QHash<QString, quint64> IngestRun::xxh64Snapshot() const
{
    const std::lock_guard guard(m_lock);
    // The hash is implicitly shared: handing it out is cheap, and a later insert leaves the
    // caller's copy as it was.
    return m_xxh64;
}
