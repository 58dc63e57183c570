// The read-only state the windows show: per-drive states, counts and status texts.
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QLocale>

#include <cmath>

namespace {

QString number(qint64 count)
{
    // Digits are grouped as the default locale does it, so 12345 reads "12,345" in US English.
    return QLocale().toString(count);
}

} // namespace

QString BackupQueue::driveName(const QString &drive)
{
    const Drive found = Volumes::shared().drive(drive);
    // When the drive is unplugged, the lookup may give the disk beneath its mount point, whose
    // name would mislead. A bare Drive made from the mount point alone then supplies the name.
    return found.mountPoint == drive ? found.name() : Drive{drive, false, std::nullopt, std::nullopt, std::nullopt}.name();
}

BackupQueue::DriveState BackupQueue::state(const QString &path) const
{
    // The drive the path belongs to, not the disk beneath an unplugged drive's mount point.
    const Drive found = Volumes::shared().destinationDrive(path);
    const QString &root = found.mountPoint;
    DriveState state;
    {
        // All counts are read under one lock so that they belong to the same moment.
        const std::scoped_lock lock(m_lock);
        state.photos = m_leftByDrive.value(root);
        state.changes = m_changesByDrive.value(root);
        state.failedPhotos = m_failedByDrive.value(root);
        state.failedChanges = m_failedChangesByDrive.value(root);
        state.full = m_fullDrives.contains(root);
        if (const auto done = m_lastDoneByDrive.constFind(root); done != m_lastDoneByDrive.cend())
            state.lastBackedUp = *done;
    }
    // refusedAt() takes m_lock itself, and the mutex is not recursive, so this has to stay outside
    // the block above. A mounted drive still counts as not connected when the last pass found it
    // to be the wrong one.
    state.connected = found.mounted && !refusedAt(root);
    return state;
}

std::optional<BackupQueue::Awaited> BackupQueue::awaitedOn(const QString &drive) const
{
    // Answers from the last pass without asking the drive, so it is cheap but only as fresh as
    // that pass.
    const std::scoped_lock lock(m_lock);
    const auto found = m_awaited.constFind(drive);
    return found == m_awaited.cend() ? std::nullopt : std::optional<Awaited>(*found);
}

std::optional<BackupQueue::Awaited> BackupQueue::awaited(const QString &path) const
{
    const QString place = Volumes::resolved(path);
    const std::scoped_lock lock(m_lock);
    for (const Awaited &each : m_awaited) {
        // Looks both ways: the path may lie inside the chosen folder, or the chosen folder inside
        // the path.
        if (each.destination.holds(place) || MountTable::holds(place, each.destination.folder))
            return each;
    }
    return std::nullopt;
}

bool BackupQueue::refusedAt(const QString &drive) const
{
    const std::scoped_lock lock(m_lock);
    return m_refusedDrives.contains(drive);
}

QStringList BackupQueue::drivesInUse() const
{
    QSet<QString> drives;
    {
        const std::scoped_lock lock(m_lock);
        for (const QHash<QString, int> *counts : {&m_leftByDrive, &m_changesByDrive}) {
            for (auto it = counts->cbegin(); it != counts->cend(); ++it) {
                // Drives whose count has gone down to zero are skipped here, but a drive with a
                // finished copy is still listed by the loop below.
                if (it.value() > 0)
                    drives.insert(it.key());
            }
        }
        for (auto it = m_lastDoneByDrive.cbegin(); it != m_lastDoneByDrive.cend(); ++it)
            drives.insert(it.key());
    }
    QStringList sorted(drives.cbegin(), drives.cend());
    // The set has no fixed order; sorting keeps the list from changing between calls.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

BackupQueue::Waiting BackupQueue::waiting() const
{
    QHash<QString, int> left;
    QHash<QString, int> failed;
    {
        // The counts are copied because isMounted() must not be called under the lock and
        // refusedAt() takes it again.
        const std::scoped_lock lock(m_lock);
        left = m_leftByDrive;
        failed = m_failedByDrive;
    }
    Waiting result;
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        if (it.value() < 1)
            continue;
        result.files += it.value();
        // Failed jobs are part of the per-drive count and are subtracted only here. With 10 jobs,
        // 3 of them failed, on a mounted drive and 5 on an unplugged one, `files` is 15 and
        // `connected` is 7.
        if (isMounted(it.key()) && !refusedAt(it.key()))
            result.connected += std::max(0, it.value() - failed.value(it.key()));
    }
    return result;
}

int BackupQueue::waiting(const QString &group) const
{
    const std::scoped_lock lock(m_lock);
    // Counts every pending job of the group, photos and changes alike, including running and
    // failed ones.
    return int(std::count_if(m_pending.cbegin(), m_pending.cend(),
                             [&](const Entry &entry) { return entry.job.group == group; }));
}

int BackupQueue::failedCount() const
{
    const std::scoped_lock lock(m_lock);
    return int(m_failed.size());
}

bool BackupQueue::hasPending(const QString &folder) const
{
    // The closing slash keeps "/a/b" from matching "/a/bc". A job whose path is the folder itself
    // does not match either.
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    const auto inside = [&](const QString &path) { return QDir::cleanPath(path).startsWith(prefix); };
    const std::scoped_lock lock(m_lock);
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Entry &entry) {
        return inside(entry.job.target) || inside(entry.job.source);
    });
}

bool BackupQueue::hasJob(const QString &target) const
{
    const std::scoped_lock lock(m_lock);
    // Compares the text as it is, without cleaning the path, so the caller must spell the target
    // as the job does.
    return m_byTarget.contains(target);
}

std::optional<QString> BackupQueue::statusText() const
{
    const Waiting now = waiting();
    // Only photo jobs count here: pending change jobs alone give no text.
    if (now.files < 1)
        return std::nullopt;
    if (now.connected != 0) {
        QString text = QStringLiteral("Backing up: %1 left").arg(number(now.connected));
        if (const std::optional<QString> left = timeLeft())
            text += QStringLiteral(" \u00B7 ") + *left;
        return text;
    }

    // From here on no photo job can go ahead: each is on a drive that is away or refused, or has
    // failed. The cases below run from the most specific reason to the most general, and the first
    // that fits is shown.
    QStringList withPhotos;
    QStringList full;
    int failed = 0;
    {
        const std::scoped_lock lock(m_lock);
        for (auto it = m_leftByDrive.cbegin(); it != m_leftByDrive.cend(); ++it) {
            if (it.value() > 0)
                withPhotos.append(it.key());
        }
        full = QStringList(m_fullDrives.cbegin(), m_fullDrives.cend());
        failed = int(m_failed.size());
    }
    for (const QString &drive : std::as_const(withPhotos)) {
        // Must come before the test for a refused drive: a chosen folder that was not found also
        // marks its drive as refused, and the text would then ask for a drive that may already be
        // plugged in.
        if (const std::optional<Awaited> destination = awaitedOn(drive))
            return QStringLiteral("Backup: %1 (%2 photos)").arg(destination->problem, number(now.files));
        if (!isMounted(drive) || refusedAt(drive))
            return QStringLiteral("Backup waiting for %1 to be plugged in: %2 photos").arg(driveName(drive), number(now.files));
    }
    for (const QString &drive : std::as_const(full)) {
        // A full drive keeps its mark while unplugged, but freeing space on it is advice only for
        // a drive that is there.
        if (isMounted(drive)) {
            return QStringLiteral("Backup drive %1 is full: %2 photos waiting. Free some space on it and the backup carries on.")
                .arg(driveName(drive), number(now.files));
        }
    }
    if (failed > 0)
        return QStringLiteral("Backup: %1 failed, will try again").arg(number(failed));
    // The state is read under several separate locks, so it may change in between; this text
    // covers what then fits none of the cases.
    return QStringLiteral("Backup waiting for its drive: %1 files").arg(number(now.files));
}

std::optional<QString> BackupQueue::timeLeft() const
{
    qint64 queued = 0;
    qint64 done = 0;
    std::optional<std::chrono::steady_clock::time_point> started;
    {
        const std::scoped_lock lock(m_lock);
        queued = m_bytesQueued;
        done = m_bytesDone;
        started = m_started;
    }
    if (!started)
        return std::nullopt;
    return timeLeft(queued, done, std::chrono::duration<double>(std::chrono::steady_clock::now() - *started).count());
}

std::optional<QString> BackupQueue::timeLeft(qint64 bytesQueued, qint64 bytesDone, double secondsSinceStart)
{
    // Early figures would make the estimate jump about, so there is none yet. Later, with
    // 1,000,000,000 bytes queued and 100,000,000 done in 20 seconds, the rate is 5,000,000 a
    // second, 180 seconds remain and the text is "about 3 min".
    if (bytesDone <= 50'000'000)
        return std::nullopt;
    const double rate = secondsSinceStart > 0 ? double(bytesDone) / secondsSinceStart : 0;
    const double bytesLeft = double(std::max<qint64>(0, bytesQueued - bytesDone));
    // A rate of one byte a second or less is treated as one, which also avoids dividing by zero.
    const double seconds = rate > 1 ? bytesLeft / rate : bytesLeft;
    if (seconds < 60)
        return QStringLiteral("under a minute");
    // Rounded up, so 61 seconds already read "about 2 min".
    return QStringLiteral("about %1 min").arg(qint64(std::ceil(seconds / 60)));
}

bool BackupQueue::isBusy() const
{
    // Failed jobs, change jobs and jobs for absent drives do not make the queue busy, whereas
    // photo jobs held back by hold() do.
    return waiting().connected > 0;
}

double BackupQueue::fraction() const
{
    const std::scoped_lock lock(m_lock);
    // With nothing queued there is nothing to divide by; the cap below keeps the result within 0
    // to 1 even if more bytes are counted as done than queued.
    if (m_bytesQueued <= 0)
        return 0;
    return std::min(1.0, double(m_bytesDone) / double(m_bytesQueued));
}
