// Scheduling passes, the copy runs and their outcome, holds, pauses and the watch over
// full drives.
#include "KorveloCore/Ingest/Backup/BackupCopy.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Backup/IngestLogging.h"
#include "Platform/Drives/DestinationFolder.h"
#include "Platform/Threads/RepeatingTask.h"
#include "Platform/Drives/Volumes.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A source is gone only when its drive is there and the file is not: a primary copy on
// a drive that is unplugged is merely away, and its job must wait for it.
bool sourceGone(const QString &source, const QString &drive)
{
    return BackupQueue::isMounted(drive) && BackupQueue::driveConnected(source) && !QFileInfo::exists(source);
}

} // namespace

void BackupQueue::hold()
{
    // Holds are only counted here. schedule() returns early while the count is above zero, and
    // jobs stay in m_waiting until a later pass.
    ++m_holds;
}

void BackupQueue::release()
{
    // The loop lowers the count only while it is above zero, so a surplus release cannot make it
    // negative. A failed exchange reloads `holds`, which ends up as the value before the
    // decrement: with two holds, the first release sees 2 and does nothing more, the second sees 1
    // and runs the pass.
    int holds = m_holds.load();
    while (holds > 0 && !m_holds.compare_exchange_weak(holds, holds - 1)) {
    }
    if (holds <= 0)
        qCWarning(lcIngest) << "backup queue released more often than held";
    else if (holds == 1)
        schedule(false);
}

void BackupQueue::pauseBriefly(double seconds)
{
    // A negative time counts as zero, and fractions of a second survive: 1.5 becomes 1500 ms. Only
    // the photo queue is paused.
    m_queue.pauseFor(std::chrono::milliseconds(qint64(std::max(0.0, seconds) * 1000)));
}

void BackupQueue::waitUntilIdle()
{
    m_queue.waitUntilIdle();
    m_mirrorQueue.waitUntilIdle();
}

void BackupQueue::schedule(bool retryFailed)
{
    if (isHeld())
        return;
    QList<Drives> keys;
    {
        const std::scoped_lock lock(m_lock);
        // Failed jobs go back into m_waiting before the keys are read, so this same pass can pick
        // them up. The failed set and both per-drive failure counts must be emptied together, or
        // the windows would subtract failures that no longer exist.
        if (retryFailed) {
            for (const QUuid &id : std::as_const(m_failed))
                makeWaiting(pendingEntry(id));
            m_failed.clear();
            m_failedByDrive.clear();
            m_failedChangesByDrive.clear();
        }
        // A copy of the keys lets choose() ask the drives after the lock is released.
        keys = m_waiting.keys();
    }
    if (!keys.isEmpty())
        start(choose(keys));
}

QList<BackupQueue::Chosen> BackupQueue::choose(const QList<Drives> &keys)
{
    // Each drive is asked once per pass, and without the lock: a drive that is slow to
    // answer must not stall the threads that add jobs.
    // A target drive must be the drive its jobs were made for, found by its mark: once
    // per pass is enough, since each copy checks the mark again through the folder it
    // writes into.
    QHash<QString, bool> connected;
    QHash<Drives, DriveLocation> located;
    QSet<QString> refused;
    QHash<QString, Awaited> awaited;
    for (const Drives &key : keys) {
        if (!connected.contains(key.source))
            connected.insert(key.source, isMounted(key.source));
        // Jobs with a chosen folder are located by that folder's mark, and the folder found
        // travels on in the place of a mount point. The others are located by the drive they were
        // made for.
        if (key.destination) {
            const DestinationFolder::Location where = DestinationFolder::locate(*key.destination);
            located.insert(key, {where.isHere() ? DriveLocation::Found::here : DriveLocation::Found::away, where.folder});
            if (!where.isHere()) {
                refused.insert(key.target);
                awaited.insert(key.target, {*key.destination, where.problem(*key.destination),
                                            where.found != DestinationFolder::Location::Found::away && !where.marked});
            }
            continue;
        }
        const DriveLocation where = Volumes::shared().locate(key.expected);
        located.insert(key, where);
        // A drive that is merely away is not refused; only a mount point occupied by a different
        // or unmarked drive is.
        if (where.found == DriveLocation::Found::another || where.found == DriveLocation::Found::unmarked)
            refused.insert(key.target);
    }

    QList<Chosen> chosen;
    const std::scoped_lock lock(m_lock);
    // Both are replaced as a whole, so a drive that is right again in this pass loses its earlier
    // refusal or problem text.
    m_refusedDrives = refused;
    m_awaited = awaited;
    for (const Drives &key : keys) {
        // The lock was free while the drives were asked, so the jobs of this key may have been
        // taken by another pass since; the key is looked up again.
        const auto waiting = m_waiting.find(key);
        const DriveLocation where = located.value(key);
        if (waiting == m_waiting.end() || !where.isHere() || !connected.value(key.source))
            continue;
        for (auto it = waiting->begin(); it != waiting->end();) {
            const BackupJob &job = pendingEntry(it->second).job;
            if (targetBusy(job.target)) {
                ++it;  // starts when the copy to the same target has finished
                continue;
            }
            // Marking the job at once also blocks later jobs for the same target within this pass.
            // With jobs 4 and 7 for one target, 4 is chosen and 7 stays waiting until finish()
            // sees it and runs another pass.
            m_inFlight.insert(job.id);
            chosen.append({it->first, job, key, where.mountPoint});
            it = waiting->erase(it);
        }
        // Empty groups are removed so that the next pass does not ask drives nobody waits for.
        if (waiting->empty())
            m_waiting.erase(waiting);
    }
    return chosen;
}

bool BackupQueue::targetBusy(const QString &target) const
{
    const QList<QUuid> ids = m_byTarget.value(target);
    return std::any_of(ids.cbegin(), ids.cend(), [&](const QUuid &id) { return m_inFlight.contains(id); });
}

bool BackupQueue::hasWaitingFor(const QString &target) const
{
    // Pending jobs are waiting when they are neither running nor failed. Failed ones are left out
    // so that finish() does not start a pass for them.
    const QList<QUuid> ids = m_byTarget.value(target);
    return std::any_of(ids.cbegin(), ids.cend(),
                       [&](const QUuid &id) { return !m_inFlight.contains(id) && !m_failed.contains(id); });
}

void BackupQueue::start(QList<Chosen> chosen)
{
    // choose() collects the jobs per pair of drives, in hash order; sorting by sequence number
    // restores the order in which they were added across all drives.
    std::sort(chosen.begin(), chosen.end(), [](const Chosen &a, const Chosen &b) { return a.seq < b.seq; });
    for (const Chosen &each : std::as_const(chosen)) {
        if (m_options.copyStarting)
            m_options.copyStarting(each.job);
        OperationQueue &queue = each.job.isPhoto() ? m_queue : m_mirrorQueue;
        // The weak pointer keeps a queued copy from prolonging the queue's life; if the queue is
        // gone when its turn comes, the copy does nothing.
        queue.add([weak = weak_from_this(), job = each.job, drives = each.drives, mountedAt = each.mountedAt] {
            if (const std::shared_ptr<BackupQueue> self = weak.lock())
                self->run(job, drives, mountedAt);
        });
    }
}

void BackupQueue::run(BackupJob job, const Drives &drives, const QString &mountedAt)
{
    std::optional<QString> error;
    // A failed copy must still reach finish(): otherwise its id would stay in m_inFlight and block
    // its target for the rest of the run. The exception's text is what finish() searches for the
    // full-drive sentence.
    try {
        BackupCopy::run(job, drives.expected, mountedAt);
    } catch (const std::exception &failure) {
        error = QString::fromUtf8(failure.what());
    }
    finish(job, drives, error);
}

void BackupQueue::finish(const BackupJob &job, const Drives &drives, const std::optional<QString> &error)
{
    // Asks the drive and the file system, so it comes before the lock. A job whose source no
    // longer exists cannot succeed later and is removed instead of kept as failed.
    const bool dropped = error && sourceGone(job.source, drives.source);
    bool kept = false;
    bool startWatch = false;
    bool startNext = false;
    {
        const std::scoped_lock lock(m_lock);
        m_inFlight.remove(job.id);
        const auto entry = m_pending.constFind(job.id);
        if (entry != m_pending.cend() && error && !dropped) {
            kept = true;
            m_failed.insert(job.id);
            countFailed(*entry, +1);
            // The system disk is never marked full, so its failed jobs wait for another retrying
            // pass rather than the space watch.
            if (error->contains(noSpace()) && entry->drives.target != QLatin1String("/"))
                m_fullDrives.insert(entry->drives.target);
        } else {
            removePending(job.id);
            // A job dropped for its missing source also gets here, but does not count as a backup
            // made.
            if (!error)
                m_lastDoneByDrive.insert(drives.target, QDateTime::currentDateTimeUtc());
        }
        startWatch = !m_fullDrives.isEmpty() && !m_spaceWatch;
        m_bytesDone += job.size;
        startNext = hasWaitingFor(job.target);
    }
    if (startWatch)
        watchForSpace();
    // A kept job's record stays in the journal, so the job is there again after a restart.
    if (!kept)
        appendToJournal({BackupJournal::removedLine(job.id)});

    QVariantMap info{{QStringLiteral("job"), QVariant::fromValue(job)}};
    if (error)
        info.insert(QStringLiteral("error"), *error);
    post(jobDone, info);
    postChanged();
    // Failed jobs are not retried here, otherwise a job that keeps failing could be started again
    // by each copy that ends.
    if (startNext)
        schedule(false);
}

void BackupQueue::watchForSpace()
{
    const std::scoped_lock lock(m_lock);
    // Two copies may finish at once and both ask for a watch; the second finds it here. The task
    // holds the queue weakly because the queue owns the task, and a strong pointer would keep both
    // alive.
    if (m_spaceWatch)
        return;
    m_spaceWatch = std::make_unique<RepeatingTask>(m_options.spaceWatchInterval, [weak = weak_from_this()] {
        const std::shared_ptr<BackupQueue> self = weak.lock();
        return self && self->checkSpace();
    });
}

bool BackupQueue::checkSpace()
{
    QSet<QString> full;
    {
        const std::scoped_lock lock(m_lock);
        full = m_fullDrives;
    }
    bool roomFound = false;
    for (const QString &drive : std::as_const(full)) {
        // An unplugged drive gives no figure and so stays marked full until it is back and has
        // room.
        const std::optional<qint64> free = isMounted(drive) ? freeSpace(drive) : std::nullopt;
        if (free && *free > roomAgainBytes) {
            const std::scoped_lock lock(m_lock);
            m_fullDrives.remove(drive);
            roomFound = true;
        }
    }
    std::unique_ptr<RepeatingTask> ended;
    {
        const std::scoped_lock lock(m_lock);
        // Looked at again under the lock, since a copy may have filled another drive meanwhile.
        // Taking the task out of m_spaceWatch lets finish() start a new watch later.
        if (m_fullDrives.isEmpty())
            ended = std::move(m_spaceWatch);
    }
    if (roomFound) {
        // Retries the failed jobs of every drive, not only of those with room again.
        schedule(true);
        postChanged();
    }
    return !ended;
}
