// A card's progress as it reaches the owner, the backup queue's results for the run's
// own jobs, and telling a pulled card from a failing file.
#include "KorveloCore/Ingest/IngestRun.h"

#include "KorveloCore/Ingest/Backup/BackupJob.h"
#include "Platform/Drives/DestinationFolder.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Drives/Volumes.h"

#include <QFileInfo>

#include <thread>

namespace {

constexpr auto progressInterval = std::chrono::milliseconds(250);

// Away, or another drive in its place: either way the job waits for its own drive.
bool driveAway(const BackupJob &job)
{
    if (job.destination)
        return !DestinationFolder::locate(*job.destination).isHere();
    const Drive expected = job.drive.value_or(Volumes::shared().destinationDrive(job.target));
    return !Volumes::shared().locate(expected).isHere();
}

} // namespace

void IngestRun::update(int card, bool quiet, const std::function<void(SourceProgress &)> &change)
{
    SourceProgress snapshot;
    {
        const std::lock_guard guard(m_lock);
        change(m_progress[card]);
        snapshot = m_progress[card];
        const auto now = std::chrono::steady_clock::now();
        const auto last = m_lastSent.find(card);
        if (quiet && last != m_lastSent.end() && now - *last <= progressInterval)
            return;
        m_lastSent.insert(card, now);
    }
    MainThread::post([weak = weak_from_this(), card, snapshot] {
        if (const auto self = weak.lock(); self && self->onProgress)
            self->onProgress(card, snapshot);
    });
}

// Main thread. A job that failed while its drive is unplugged waits for the drive rather
// than counting as a failure.
void IngestRun::backupDone(const Notification &notification)
{
    const QVariant jobValue = notification.userInfo.value(QStringLiteral("job"));
    if (!jobValue.canConvert<BackupJob>())
        return;
    const BackupJob job = jobValue.value<BackupJob>();
    const std::optional<int> card = cardOf(job);
    if (!card)
        return;
    {
        const std::lock_guard guard(m_lock);
        if (m_unjournalled.contains(job.id))
            return;
    }
    const std::optional<QString> error = notification.userInfo.contains(QStringLiteral("error"))
        ? std::optional<QString>(notification.userInfo.value(QStringLiteral("error")).toString())
        : std::nullopt;
    const bool waiting = error && driveAway(job);
    if (!error)
        m_adoptedBackups.remove(job.target);  // a later job for the target is not this card's
    bool waitingBefore = false;
    {
        const std::lock_guard guard(m_waitingLock);
        waitingBefore = m_waitingBackups.contains(job.target);
        if (waiting)
            m_waitingBackups.insert(job.target);
        else
            m_waitingBackups.remove(job.target);
    }
    const SourceProgress now = progress(*card);
    const bool quiet = now.backupDone + now.backupFailures.size() + 1 < now.backupTotal && !error && !waitingBefore;
    update(*card, quiet, [&](SourceProgress &p) {
        if (!waitingBefore && waiting)
            ++p.backupWaiting;
        if (waitingBefore && !waiting)
            --p.backupWaiting;
        if (!waiting) {
            if (error)
                p.backupFailures.append(backupFailure(job.target, *error));
            else
                ++p.backupDone;
        }
        // A stopped card skipped files: however its backups end, it is not done.
        const bool clean = p.failures.isEmpty() && !p.removed && !p.stopped;
        const bool judged = p.state == SourceProgress::State::backingUp
                            || (p.state == SourceProgress::State::failed && clean);
        if (judged && p.backupWaiting == 0 && p.backupDone + p.backupFailures.size() >= p.backupTotal)
            p.state = p.backupFailures.isEmpty() ? SourceProgress::State::done : SourceProgress::State::failed;
    });
}

bool IngestRun::sourceGone(int card) const
{
    const QString &root = m_plans[card].root;
    // Judged by whether the card was a drive of its own when the run began: once pulled,
    // its mount point may be left behind as a plain folder.
    if (!m_cardMounted[card])
        return !QFileInfo::exists(root);
    // A card going away may still answer for a moment.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!Volumes::shared().isMountPoint(root))
            return true;
    }
    return false;
}
