#pragma once

#include "KorveloCore/Ingest/Backup/BackupDriveState.h"
#include "KorveloCore/Ingest/Backup/BackupJob.h"
#include "KorveloCore/Ingest/Backup/BackupJournal.h"
#include "Platform/Threads/OperationQueue.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class RepeatingTask;

// The process-wide queue through which every file that must exist twice reaches its
// backup drive. Each job is journalled and flushed before it can start, so it survives a
// quit, a crash or an unplugged drive; it is copied when the drives of its target and
// its source are both mounted, struck from the journal when done, and otherwise kept and
// retried (a volume mounted, a full drive with room again, the next start).
//
// Queues of copies (policy: nothing is ever dropped; first added, first started):
//  - photo jobs (a hash, or 5,000,000 bytes or more): two at a time, at low CPU priority;
//  - change jobs (sidecars and small mirrored files): one at a time, on their own queue
//    so they never wait behind a photo.
// Two jobs for one target never copy at the same time: the newer starts when the older
// has finished, so the target ends up as the newer copy.
//
// Thread-safety: every public member may be called from any thread. `m_lock` guards the
// bookkeeping only; it is never held while copying, hashing, asking a drive for its state
// or free space, writing the journal, starting copies or posting. Every notification is
// posted on the main thread with the queue as sender.
class BackupQueue : public QObject, public std::enable_shared_from_this<BackupQueue>
{
public:
    using Job = BackupJob;
    using DriveState = BackupDriveState;

    // Pending photo jobs on all drives, and those on mounted drives that have not failed.
    struct Waiting
    {
        int files = 0;
        int connected = 0;
        friend bool operator==(const Waiting &, const Waiting &) = default;
    };

    // Tunings that tests shorten; the program uses the defaults.
    struct Options
    {
        std::chrono::milliseconds spaceWatchInterval{10'000};
        std::chrono::milliseconds changedDelay{250};
        // Told of each copy as a scheduling pass hands it to a worker, on that pass's
        // thread, so tests can see which copies were let run side by side.
        std::function<void(const BackupJob &)> copyStarting;
    };

    // "jobs": the jobs stored (QList<BackupJob>).
    static inline const QString jobsAdded = QStringLiteral("KorveloBackupJobsAdded");
    // "jobs": the older jobs that newer ones for the same target replaced.
    static inline const QString jobsDropped = QStringLiteral("KorveloBackupJobsDropped");
    // After every attempt. "job": the job; "error": the failure's sentence, when it failed.
    static inline const QString jobDone = QStringLiteral("KorveloBackupJobDone");
    // The state changed; coalesced, at most one on its way at a time.
    static inline const QString changed = QStringLiteral("KorveloBackupChanged");

    // Free space a hashed copy needs beyond its own size, and the room a full drive must
    // show again before it counts as having space.
    static constexpr qint64 spareBytes = 64'000'000;
    static constexpr qint64 roomAgainBytes = 512'000'000;

    // The C library's sentence for ENOSPC; a failure containing it marks the drive full.
    static const QString &noSpace();

    // The process-wide queue on "Pending backups.txt" in the application-support folder,
    // made on first use. setShared() installs another (self-tests use their own journal).
    static std::shared_ptr<BackupQueue> shared();
    static void setShared(std::shared_ptr<BackupQueue> queue);

    // A queue on the given journal: replays it and compacts it. Starts no copy: the owner
    // calls schedule(true) when it is ready (the application when launching finishes).
    static std::shared_ptr<BackupQueue> create(const QString &journal);
    static std::shared_ptr<BackupQueue> create(const QString &journal, Options options);
    ~BackupQueue() override;

    const QString &url() const { return m_journal.path(); }

    // Stores, journals (flushed), announces and starts what can start; returns at once.
    // A job without hash replaces a waiting or failed job without hash for the same target
    // and is ignored while a job with a hash for that target is pending.
    // Throws BackupJournal::Failure when the jobs could not be journalled: they are still
    // queued and copied in this run, but would not survive a crash or a quit.
    void add(const QList<BackupJob> &jobs);

    // One scheduling pass: starts every waiting job whose target and source drives are
    // both mounted. With `retryFailed`, failed jobs wait again first.
    void schedule(bool retryFailed);

    // While any hold is in place (an ingest copying), no copy starts; jobs added meanwhile
    // are journalled and counted. Holds are counted, so each ingest releases only its
    // own; the last release runs a pass.
    void hold();
    void release();
    bool isHeld() const { return m_holds.load() > 0; }

    // Starts no new photo job for the given time (change jobs go on); a new call replaces
    // the running pause.
    void pauseBriefly(double seconds);
    // Blocks until no copy is waiting to start or running. Not from a copy's thread.
    void waitUntilIdle();

    // The drive of a path: the mount point of the drive that holds it, wherever it is
    // mounted ("/" for the system disk), or of the drive remembered for its folder while
    // that one is unplugged (Volumes::drive). Drives are these texts throughout.
    static QString drive(const QString &path);
    // The drive a job's copy waits for: the one it was made for (BackupJob::drive),
    // whatever the settings remember now. A job journalled before jobs kept their drive
    // goes by the drive remembered for its target; where none is, by an empty folder
    // standing where its target's folders would be (the nearest existing one, on its
    // parent's file system): the mount point an unplugged drive leaves behind, whose
    // drive it then waits for; else by the drive of its target.
    static QString targetDrive(const BackupJob &job);
    // What the user calls a drive (a mount point, as drive() gives): its label while it is
    // there, else the last component of its mount point.
    static QString driveName(const QString &drive);
    // Whether the drive a path belongs to is mounted, and is that very drive
    // (Volumes::destinationReachable).
    static bool driveConnected(const QString &path);
    // Whether `drive` (a mount point, as drive() gives) is mounted there now ("/" always
    // is). Whether it is the drive its jobs were made for is asked per pass (locate).
    static bool isMounted(const QString &drive);
    // Free bytes on the volume of the path, or of its nearest existing ancestor.
    static std::optional<qint64> freeSpace(const QString &path);

    // Read-only state for the windows. Each is a snapshot.
    DriveState state(const QString &path) const;
    QStringList drivesInUse() const;
    Waiting waiting() const;
    int waiting(const QString &group) const;
    int failedCount() const;
    bool hasPending(const QString &folder) const;
    // Whether a job for exactly this target is pending (waiting, running or failed).
    bool hasJob(const QString &target) const;
    std::optional<QString> statusText() const;
    // Why the last pass wrote nothing for the jobs whose target is `path` or lies below
    // it, in words a user acts on ("Waiting for ..."), with the destination they wait for;
    // none when they are not waiting for their destination.
    struct Awaited
    {
        Destination destination;
        QString problem;
        // A folder is there without any mark: the one chosen, if it lost its mark (deleted,
        // the drive reformatted); choosing it again releases the jobs.
        bool mayBeChosenAgain = false;
    };
    std::optional<Awaited> awaited(const QString &path) const;
    // The same for the jobs counted under `drive` (a mount point, as drivesInUse() gives).
    std::optional<Awaited> awaitedOn(const QString &drive) const;
    // The user chose `destination` (again): pending jobs for its folder take its mark, are
    // journalled with it, and run. Any thread.
    void adopt(const Destination &destination);
    std::optional<QString> timeLeft() const;
    // The estimate from given counters: none up to 50,000,000 bytes done, else "under a
    // minute" or "about N min" at the rate so far.
    static std::optional<QString> timeLeft(qint64 bytesQueued, qint64 bytesDone, double secondsSinceStart);
    bool isBusy() const;
    double fraction() const;

private:
    // Where two drives meet: jobs wait per pair of target drive and source drive, so a
    // pass asks each drive once and never walks the jobs of a drive that is away.
    // `target` is the mount point the job is counted under; `expected` the drive it was
    // made for, whose mark the mount must carry before anything is written.
    struct Drives
    {
        QString target;
        QString source;
        Drive expected;
        // The chosen folder the jobs are written into, where they have one: what a pass
        // looks for instead of the drive.
        std::optional<Destination> destination;
        friend bool operator==(const Drives &, const Drives &) = default;
        friend size_t qHash(const Drives &drives, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, drives.target, drives.source, drives.expected.identity.value_or(QString()),
                              drives.destination ? drives.destination->mark : QString());
        }
    };

    struct Entry
    {
        BackupJob job;
        quint64 seq = 0;  // the job's place in the queue's order
        Drives drives;
    };

    struct Chosen
    {
        quint64 seq;
        BackupJob job;
        Drives drives;      // those the job was counted under
        QString mountedAt;  // where its drive was found by this pass
    };

    BackupQueue(const QString &journal, Options options);

    // The drives a job is counted under. Asks the mount table and may read folders, so
    // never with m_lock held.
    static Drives drivesOf(const BackupJob &job);

    // Bookkeeping; each expects m_lock held.
    const Entry &insertPending(const BackupJob &job, const Drives &drives);
    // The entry of a pending job (the caller knows it is pending).
    const Entry &pendingEntry(const QUuid &id) const { return *m_pending.constFind(id); }
    void removePending(const QUuid &id);
    void makeWaiting(const Entry &entry);
    void count(const Entry &entry, int step);
    void countFailed(const Entry &entry, int step);
    bool targetBusy(const QString &target) const;
    bool hasWaitingFor(const QString &target) const;
    bool hasHashedJobFor(const QString &target) const;
    std::optional<QUuid> replaceableFor(const QString &target) const;
    Waiting waitingLocked() const;

    void replay();
    QList<Chosen> choose(const QList<Drives> &keys);
    void start(QList<Chosen> chosen);
    void run(BackupJob job, const Drives &drives, const QString &mountedAt);
    bool refusedAt(const QString &drive) const;
    void finish(const BackupJob &job, const Drives &drives, const std::optional<QString> &error);
    void watchForSpace();
    bool checkSpace();
    void appendToJournal(const QList<QByteArray> &records);

    void post(const QString &name, const QVariantMap &userInfo);
    void postChanged();

    const Options m_options;
    BackupJournal m_journal;

    mutable std::mutex m_lock;
    QHash<QUuid, Entry> m_pending;
    quint64 m_nextSeq = 0;
    QHash<Drives, std::map<quint64, QUuid>> m_waiting;  // pending, journalled, not running or failed
    QHash<QString, QList<QUuid>> m_byTarget;             // every pending job per target
    QSet<QUuid> m_inFlight;
    QSet<QUuid> m_failed;
    QHash<QString, int> m_leftByDrive;
    QHash<QString, int> m_failedByDrive;
    QHash<QString, int> m_changesByDrive;
    QHash<QString, int> m_failedChangesByDrive;
    QHash<QString, QDateTime> m_lastDoneByDrive;
    QSet<QString> m_fullDrives;
    // Mount points where the last pass found a drive other than the one jobs wait for.
    QSet<QString> m_refusedDrives;
    // Per drive (as Drives::target), the destination the last pass did not find, and why.
    QHash<QString, Awaited> m_awaited;
    std::unique_ptr<RepeatingTask> m_spaceWatch;
    qint64 m_bytesQueued = 0;
    qint64 m_bytesDone = 0;
    std::optional<std::chrono::steady_clock::time_point> m_started;
    bool m_changePending = false;

    std::atomic<int> m_holds{0};
    // Declared last: destroyed first, so no copy runs while the state above goes away.
    OperationQueue m_queue;
    OperationQueue m_mirrorQueue;
};
