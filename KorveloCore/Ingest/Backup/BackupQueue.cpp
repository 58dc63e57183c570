// The queue's state, its creation from the journal, adding jobs and posting.
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Backup/IngestLogging.h"
#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Drives/Destinations.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Threads/RepeatingTask.h"
#include "Platform/Errors/SystemError.h"
#include "Platform/Drives/Volumes.h"

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>

namespace {

// Guards sharedQueue. shared() creates the queue under it, so two first callers cannot open two
// queues on one journal.
std::mutex sharedLock;
std::shared_ptr<BackupQueue> sharedQueue;

} // namespace

const QString &BackupQueue::noSpace()
{
    static const QString text = SystemError::describe(ENOSPC);
    return text;
}

std::shared_ptr<BackupQueue> BackupQueue::shared()
{
    const std::scoped_lock lock(sharedLock);
    if (!sharedQueue)
        sharedQueue = create(AppPaths::support() + QStringLiteral("/Pending backups.txt"));
    return sharedQueue;
}

void BackupQueue::setShared(std::shared_ptr<BackupQueue> queue)
{
    std::shared_ptr<BackupQueue> old;
    {
        const std::scoped_lock lock(sharedLock);
        old = std::exchange(sharedQueue, std::move(queue));
    }
    // `old` goes (with its timers and workers) outside the lock.
}

std::shared_ptr<BackupQueue> BackupQueue::create(const QString &journal)
{
    return create(journal, Options());
}

std::shared_ptr<BackupQueue> BackupQueue::create(const QString &journal, Options options)
{
    // The queue must belong to a shared_ptr: post() and postChanged() use weak_from_this(), which
    // is still empty while the constructor runs, so a notification posted from there would reach
    // nobody.
    return std::shared_ptr<BackupQueue>(new BackupQueue(journal, options));
}

BackupQueue::BackupQueue(const QString &journal, Options options)
    : m_options(options)
    , m_journal(journal)
    , m_queue(QStringLiteral("kv-backup"), 2, 10)
    , m_mirrorQueue(QStringLiteral("kv-backup-small"), 1, 0)
{
    // The journal's jobs are in place before the signal can call adopt(). The direct connection
    // runs adopt() on whichever thread emits the signal, hence its own locking.
    replay();
    connect(&Destinations::shared(), &Destinations::chosen, this,
            [this](const Destination &destination) { adopt(destination); }, Qt::DirectConnection);
}

BackupQueue::~BackupQueue() = default;

void BackupQueue::replay()
{
    const std::optional<BackupJournal::Replay> journal = m_journal.read();
    if (!journal)
        return;
    QList<Drives> drives;
    drives.reserve(journal->jobs.size());
    for (const BackupJob &job : journal->jobs) {
        // What the journal knows of a destination the settings forgot: a new job for its
        // folder takes the same mark.
        if (job.destination)
            Destinations::shared().learn(*job.destination);
        drives.append(drivesOf(job));
    }
    {
        const std::scoped_lock lock(m_lock);
        m_pending.reserve(journal->jobs.size());
        m_byTarget.reserve(journal->jobs.size());
        // Sequence numbers follow the journal's order. These jobs may wait at once, since their
        // lines are already in the file.
        for (qsizetype i = 0; i < journal->jobs.size(); ++i)
            makeWaiting(insertPending(journal->jobs[i], drives[i]));
    }
    // A failed compaction leaves the old journal whole and still valid: later lines are
    // appended to it and the next start compacts again.
    try {
        // Still inside the constructor, before add() or adopt() can append a line that this
        // rewrite would lose.
        m_journal.compact(*journal);
    } catch (const BackupJournal::Failure &failure) {
        qCWarning(lcIngest) << "backup journal not compacted:" << failure.what();
    }
}

// Works out what a job is grouped by in m_waiting. The expected drive is the one stored in the
// job; failing that, the remembered one if it has the mount point found for the target; failing
// that, a bare drive known by its mount point alone.
BackupQueue::Drives BackupQueue::drivesOf(const BackupJob &job)
{
    const QString target = targetDrive(job);
    Drive expected = job.drive.value_or(Drive{target, false, std::nullopt, std::nullopt, std::nullopt});
    // A line journalled before jobs kept their drive takes the mark remembered for it.
    if (const std::optional<Drive> remembered = Volumes::shared().rememberedDrive(job.target);
        !job.drive && remembered && remembered->mountPoint == target)
        expected = *remembered;
    return Drives{target, drive(job.source), expected, job.destination};
}

// Needs m_lock held. The job is pending and counted from here on but cannot start yet:
// makeWaiting() is a separate step so that add() can journal in between. The returned reference
// points into m_pending and is good until that hash changes.
const BackupQueue::Entry &BackupQueue::insertPending(const BackupJob &job, const Drives &drives)
{
    Entry entry{job, m_nextSeq++, drives};
    m_byTarget[job.target].append(job.id);
    count(entry, +1);
    return *m_pending.insert(job.id, std::move(entry));
}

// Needs m_lock held. entry.drives is the key, so an entry must leave its group before its drives
// change, as in adopt(); afterwards the old group could not be found through it.
void BackupQueue::makeWaiting(const Entry &entry)
{
    m_waiting[entry.drives].emplace(entry.seq, entry.job.id);
}

// Needs m_lock held. Undoes insertPending() and makeWaiting() together, and the failure count if
// the job had failed. An unknown id is ignored.
void BackupQueue::removePending(const QUuid &id)
{
    const auto found = m_pending.constFind(id);
    if (found == m_pending.cend())
        return;
    const Entry &entry = *found;
    // There may be no such group: add() has not yet filed a job whose line is still being written.
    if (const auto waiting = m_waiting.find(entry.drives); waiting != m_waiting.end()) {
        waiting->erase(entry.seq);
        if (waiting->empty())
            m_waiting.erase(waiting);
    }
    if (m_failed.remove(id))
        countFailed(entry, -1);
    QList<QUuid> &sameTarget = m_byTarget[entry.job.target];
    sameTarget.removeOne(id);
    if (sameTarget.isEmpty())
        m_byTarget.remove(entry.job.target);
    count(entry, -1);
    // Comes last because `entry` refers into m_pending.
    m_pending.erase(found);
}

// Keeps a drive's key while its count is above 0: going from 1 by -1 removes it, and a missing key
// reads as 0. A job without hash counts as a photo from 5,000,000 bytes up, and as a change at
// 4,999,999.
void BackupQueue::count(const Entry &entry, int step)
{
    QHash<QString, int> &counts = entry.job.isPhoto() ? m_leftByDrive : m_changesByDrive;
    const int value = std::max(0, counts.value(entry.drives.target) + step);
    if (value == 0)
        counts.remove(entry.drives.target);
    else
        counts.insert(entry.drives.target, value);
}

// The same bookkeeping for failed jobs; removePending() steps it down when a job marked as failed
// leaves the queue.
void BackupQueue::countFailed(const Entry &entry, int step)
{
    QHash<QString, int> &counts = entry.job.isPhoto() ? m_failedByDrive : m_failedChangesByDrive;
    const int value = std::max(0, counts.value(entry.drives.target) + step);
    if (value == 0)
        counts.remove(entry.drives.target);
    else
        counts.insert(entry.drives.target, value);
}

bool BackupQueue::hasHashedJobFor(const QString &target) const
{
    const QList<QUuid> ids = m_byTarget.value(target);
    return std::any_of(ids.cbegin(), ids.cend(), [&](const QUuid &id) { return pendingEntry(id).job.hash.has_value(); });
}

std::optional<QUuid> BackupQueue::replaceableFor(const QString &target) const
{
    // Ids stand in the order they were added, so the oldest match is found first. A job in flight
    // is passed over because its copy has already begun.
    for (const QUuid &id : m_byTarget.value(target)) {
        if (!m_inFlight.contains(id) && !pendingEntry(id).job.hash)
            return id;
    }
    return std::nullopt;
}

// Queues the jobs in three steps: enter them under m_lock, journal them without it, then make them
// waiting under it again. A journal failure is thrown at the very end, so the jobs are queued for
// this run all the same.
void BackupQueue::add(const QList<BackupJob> &jobs)
{
    // Looked up before m_lock is taken, so threads that need the lock do not wait for it.
    QList<Drives> drives;
    drives.reserve(jobs.size());
    for (const BackupJob &job : jobs)
        drives.append(drivesOf(job));
    QList<QByteArray> lines;
    QList<BackupJob> stored;
    QList<BackupJob> replaced;
    {
        const std::scoped_lock lock(m_lock);
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            const BackupJob &job = jobs[i];
            if (m_pending.contains(job.id))
                continue;  // already queued: a job runs once
            if (!job.hash) {
                // A newer sidecar write supersedes an older copy that has not started,
                // but never a hashed copy of the same file.
                if (hasHashedJobFor(job.target))
                    continue;
                if (const std::optional<QUuid> older = replaceableFor(job.target)) {
                    replaced.append(pendingEntry(*older).job);
                    removePending(*older);
                    lines.append(BackupJournal::removedLine(*older));
                }
            }
            insertPending(job, drives[i]);
            stored.append(job);
            m_bytesQueued += job.size;
            lines.append(BackupJournal::addedLine(job));
        }
        if (!m_started && !jobs.isEmpty())
            m_started = std::chrono::steady_clock::now();
    }

    // Journal first, then let the jobs start: a copy never runs ahead of the line that
    // would bring it back after a crash.
    std::optional<BackupJournal::Failure> journalFailure;
    if (!lines.isEmpty()) {
        try {
            m_journal.append(lines);
        } catch (const BackupJournal::Failure &failure) {
            qCWarning(lcIngest) << "backup jobs not journalled:" << failure.what();
            journalFailure = failure;
        }
    }
    {
        const std::scoped_lock lock(m_lock);
        for (const BackupJob &job : stored) {
            // Looked up again: while the lock was free, another add() may have replaced the job.
            const auto entry = m_pending.constFind(job.id);
            if (entry != m_pending.cend())
                makeWaiting(*entry);
        }
    }

    if (!replaced.isEmpty())
        post(jobsDropped, {{QStringLiteral("jobs"), QVariant::fromValue(replaced)}});
    if (!stored.isEmpty())
        post(jobsAdded, {{QStringLiteral("jobs"), QVariant::fromValue(stored)}});
    schedule(false);
    postChanged();
    if (journalFailure)
        throw *journalFailure;
}

// Passes a folder's newly chosen destination on to its pending jobs. A job in flight keeps the old
// value, and a failed one gets the new value but stays failed and out of m_waiting.
void BackupQueue::adopt(const Destination &destination)
{
    QList<QByteArray> lines;
    {
        const std::scoped_lock lock(m_lock);
        for (Entry &entry : m_pending) {
            const std::optional<Destination> &before = entry.job.destination;
            if (!before || before->folder != destination.folder || *before == destination
                || m_inFlight.contains(entry.job.id))
                continue;
            if (const auto waiting = m_waiting.find(entry.drives); waiting != m_waiting.end()) {
                waiting->erase(entry.seq);
                if (waiting->empty())
                    m_waiting.erase(waiting);
            }
            entry.job.destination = destination;
            entry.drives.destination = destination;
            if (!m_failed.contains(entry.job.id))
                makeWaiting(entry);
            lines.append(BackupJournal::addedLine(entry.job));
        }
    }
    if (lines.isEmpty())
        return;
    appendToJournal(lines);
    schedule(true);
    postChanged();
}

// Logs a failure instead of throwing. For adopt(), a lost line means the next start reads the job
// with its former destination.
void BackupQueue::appendToJournal(const QList<QByteArray> &records)
{
    // Used for the removal of finished jobs: a removal that does not reach the file only
    // makes the job run once more at the next start, where a hashed copy finds its target
    // already in place.
    try {
        m_journal.append(records);
    } catch (const BackupJournal::Failure &failure) {
        qCWarning(lcIngest) << "backup journal not updated:" << failure.what();
    }
}

// Notifications reach observers on the main thread, as the windows and the ingest run
// expect, whichever thread finished the work.
void BackupQueue::post(const QString &name, const QVariantMap &userInfo)
{
    // Holds the queue weakly: one destroyed before the main thread gets here posts nothing.
    MainThread::post([queue = weak_from_this(), name, userInfo] {
        if (const std::shared_ptr<BackupQueue> self = queue.lock())
            Notifications::center().post(name, self.get(), userInfo);
    });
}

// Merges a burst of changes: ten calls within the delay give one notification, sent changedDelay
// after the first reached the main thread.
void BackupQueue::postChanged()
{
    {
        const std::scoped_lock lock(m_lock);
        if (m_changePending)
            return;  // the notification on its way covers this change
        m_changePending = true;
    }
    MainThread::post([queue = weak_from_this(), delay = m_options.changedDelay] {
        QTimer::singleShot(delay, QCoreApplication::instance(), [queue] {
            const std::shared_ptr<BackupQueue> self = queue.lock();
            if (!self)
                return;
            {
                const std::scoped_lock lock(self->m_lock);
                // Cleared before observers are told, so a change made while they run gets its own
                // notification. Posting outside m_lock lets them call the queue.
                self->m_changePending = false;
            }
            Notifications::center().post(changed, self.get());
        });
    });
}
