// Backup drives that are unplugged, pulled out mid-run, plugged back in or full, with
// real mounts at ordinary folders (no desktop's /media).
#include "tests/KorveloCore/Ingest/BackupQueueFixture.h"
#include "tests/support/BackupTestMount.h"
#include "tests/KorveloCore/Ingest/BackupTestPrinting.h"

#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/DriveIdentity.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace {

using BackupDrive = BackupQueueTest;

// Paths come back relative to `folder`: the `+ 1` also cuts the slash, so /m/Shoot/a.jpg below /m
// becomes Shoot/a.jpg. Without QDir::Hidden, dot files are left out. The sort is needed because
// QDirIterator promises no order and callers compare whole lists.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(folder.size() + 1));
    files.sort();
    return files;
}

// A notice without an "error" entry reads as an empty string, so a job that succeeded never
// matches a non-empty text.
bool errorContains(const Notification &notice, const QString &text)
{
    return notice.userInfo.value(QStringLiteral("error")).toString().contains(text);
}

} // namespace

// The waiting half runs with nothing mounted at the drive's path and needs no root. Only the
// second half mounts a tmpfs there, so a run without root still checks the waiting before it
// skips.
TEST_F(BackupDrive, JobsWaitForAnUnpluggedDriveAndStartWhenItIsMounted)
{
    AbsentDrive drive;
    makeQueue();
    const BackupJob job = hashedJob(QStringLiteral("a.jpg"), "photo", drive.path() + QStringLiteral("/Wedding"));
    queue->add({job});
    queue->schedule(true);
    settle();

    // A failed attempt sends jobDone too, so an empty list means that the job was not even tried,
    // not merely that it did not succeed.
    EXPECT_TRUE(notices.named(BackupQueue::jobDone).isEmpty());
    EXPECT_EQ(journalJobs(), QList<BackupJob>{job});
    EXPECT_FALSE(QFileInfo::exists(drive.path())) << "the drive's mount point was created";
    EXPECT_EQ(queue->statusText(), QStringLiteral("Backup waiting for %1 to be plugged in: 1 photos").arg(drive.name()));
    // state() takes any path on the drive, here the target file itself, and answers for the whole
    // drive.
    const BackupQueue::DriveState state = queue->state(job.target);
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(state.photos, 1);

    std::optional<BackupTestMount> mount = BackupTestMount::mount(drive.path(), QStringLiteral("128m"));
    if (!mount)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    queue->schedule(true);  // what the application does whenever a volume is mounted
    settle();
    EXPECT_EQ(contents(job.target), "photo");
    EXPECT_TRUE(journalJobs().isEmpty());
    EXPECT_EQ(queue->statusText(), std::nullopt);
}

// Here the drive that goes away holds the sources, while the backup folder stays reachable. Two
// cases follow each other on the same queue: a job added when its source is already gone, and one
// whose source goes between being queued and being copied.
TEST_F(BackupDrive, JobWaitsWhileItsSourceDriveIsAwayAndIsNeverDroppedForIt)
{
    const QString primaryFolder = dir.filePath(QStringLiteral("primary-drive"));
    QDir().mkpath(primaryFolder);
    const QString primary = testDriveLocation() + QStringLiteral("/kv-primary-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    std::optional<BackupTestMount> drive = BackupTestMount::bind(primaryFolder, primary);
    if (!drive)
        GTEST_SKIP() << "cannot bind-mount here (needs root)";
    Volumes::shared().rememberDriveOf(primary);  // as the ingest does for its destinations
    // Has to be set before the jobs are made, so that their source files are written to the drive
    // that is unplugged below.
    sources = primary;
    makeQueue();

    // Unplugged before its job could start: the job waits, even through retries.
    const BackupJob waiting = hashedJob(QStringLiteral("waiting.jpg"), "waiting");
    ASSERT_TRUE(drive->unmount());
    queue->add({waiting});
    queue->schedule(true);
    settle();
    EXPECT_TRUE(notices.named(BackupQueue::jobDone).isEmpty());

    // Unplugged while its job was about to copy: the attempt fails, the job stays.
    ASSERT_TRUE(drive->mountAgain());
    // Nothing calls schedule() between the remount and the pause, so `waiting` is still queued
    // here. Adding `started` gets both going, and both then meet the missing drive.
    const BackupJob started = hashedJob(QStringLiteral("started.jpg"), "started");
    queue->pauseBriefly(3600);  // chosen and queued, but not yet copying
    queue->add({started});
    ASSERT_TRUE(drive->unmount());
    queue->pauseBriefly(0);
    settle();
    // Two notices, one for each job: `waiting` was tried along with `started` once the drive had
    // been back. Both count as failed, yet both stay in the journal in the order they were added.
    ASSERT_EQ(notices.named(BackupQueue::jobDone).size(), 2);
    EXPECT_EQ(queue->failedCount(), 2);
    EXPECT_EQ(journalJobs(), (QList<BackupJob>{waiting, started}));

    ASSERT_TRUE(drive->mountAgain());
    // No job is added again: schedule() alone must bring back jobs that have already failed.
    queue->schedule(true);
    settle();
    EXPECT_EQ(contents(waiting.target), "waiting");
    EXPECT_EQ(contents(started.target), "started");
    EXPECT_TRUE(journalJobs().isEmpty());
}

TEST_F(BackupDrive, DrivePulledMidRunThenPluggedBackFinishesEveryJob)
{
    const QString backing = dir.filePath(QStringLiteral("backing"));
    // The copies live on the tmpfs at `backing`, and the drive is only a bind of it at a second
    // folder. Unmounting the bind takes the drive away from the queue while the tmpfs and the
    // copies already made stay as they are, as on a real drive that was pulled out.
    std::optional<BackupTestMount> medium = BackupTestMount::mount(backing, QStringLiteral("128m"));
    const QString mountPoint = testDriveLocation() + QStringLiteral("/kv-backup-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // If the tmpfs could not be mounted the bind is not tried, so the one check below covers both
    // failures.
    std::optional<BackupTestMount> drive = medium ? BackupTestMount::bind(backing, mountPoint) : std::nullopt;
    if (!drive)
        GTEST_SKIP() << "cannot mount here (needs root)";
    makeQueue();

    constexpr int count = 100;
    QList<BackupJob> jobs;
    // The number at the end keeps contents apart when the letter repeats: jobs 0 and 26 are both
    // filled with 'a', but end in "0" and "26". A copy made from the wrong source would therefore
    // fail the hash check at the end.
    for (int i = 0; i < count; ++i)
        jobs.append(hashedJob(QStringLiteral("IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0')), QByteArray(100'000, char('a' + i % 26)) + QByteArray::number(i), mountPoint + QStringLiteral("/Shoot")));
    queue->add(jobs);
    // Pull the drive out once a few copies are done.
    ASSERT_TRUE(Wait::until([&] { return notices.named(BackupQueue::jobDone).size() >= 5; }));
    // The pause holds back the remaining jobs while the drive goes, so that they find it missing
    // when the pause is lifted.
    queue->pauseBriefly(3600);
    ASSERT_TRUE(drive->unmount());
    queue->pauseBriefly(0);
    settle();

    // A failed job sends a notice but stays in the journal, so it must not count as done. With 60
    // notices of which 4 are failures, 56 jobs are done and the journal should hold 44: the 4 that
    // failed and 40 that were never tried. Together that is 100 again.
    const int done = int(notices.named(BackupQueue::jobDone).size()) - queue->failedCount();
    EXPECT_GT(queue->failedCount(), 0) << "the drive left after every copy was made";
    EXPECT_EQ(journalJobs().size() + done, count) << "a job was lost or counted twice";
    EXPECT_TRUE(QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "the pulled drive's folders or copies appeared on the system disk";
    // How many jobs are left depends on when the drive went, so the expected number is taken from
    // the journal instead of being fixed.
    EXPECT_EQ(queue->statusText(), QStringLiteral("Backup waiting for %1 to be plugged in: %2 photos")
                                       .arg(QFileInfo(mountPoint).fileName()).arg(journalJobs().size()));

    ASSERT_TRUE(drive->mountAgain());
    queue->schedule(true);
    settle();
    EXPECT_TRUE(journalJobs().isEmpty());
    // Failures are not kept for good: the count falls back to zero once the retried jobs succeed.
    EXPECT_EQ(queue->failedCount(), 0);
    // Needs no sorting to match filesBelow(): the jobs were made in order and their numbers are
    // padded to four digits, so IMG_0002 comes before IMG_0010.
    QStringList expected;
    for (const BackupJob &job : std::as_const(jobs)) {
        expected.append(QStringLiteral("Shoot/") + QFileInfo(job.target).fileName());
        // The hash was taken when the job was made. Comparing the copy on the disk with it also
        // covers the files copied before the drive was pulled.
        EXPECT_EQ(VerifiedCopy::hashFromDisk(job.target), *job.hash);
    }
    EXPECT_EQ(filesBelow(mountPoint), expected);
}

TEST_F(BackupDrive, FullDriveKeepsItsJobsWaitingUntilItHasRoomAgain)
{
    const QString mountPoint = testDriveLocation() + QStringLiteral("/kv-full-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // 63 MiB is 66,060,288 bytes, which is 939,712 short of the 67,000,000 that a single photo
    // needs with the spare bytes. The photo alone would fit easily, so it is the reserve that
    // turns it away.
    std::optional<BackupTestMount> drive = BackupTestMount::mount(mountPoint, QStringLiteral("63m"));
    if (!drive)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    makeQueue();
    // 3,000,000 bytes and the 64,000,000 spare ones do not fit in 63 MiB.
    const BackupJob photo = hashedJob(QStringLiteral("a.jpg"), QByteArray(3'000'000, 'p'), mountPoint);
    const BackupJob other = hashedJob(QStringLiteral("b.jpg"), QByteArray(3'000'000, 'q'), mountPoint);
    queue->add({photo, other});
    settle();

    // Both jobs report the lack of room, though neither wrote anything, and both keep their place
    // in the journal.
    ASSERT_EQ(notices.named(BackupQueue::jobDone).size(), 2);
    for (const Notification &notice : notices.named(BackupQueue::jobDone))
        EXPECT_TRUE(errorContains(notice, BackupQueue::noSpace()));
    EXPECT_FALSE(QFile::exists(photo.target)) << "a copy was started without room for it";
    EXPECT_EQ(journalJobs(), (QList<BackupJob>{photo, other}));
    EXPECT_TRUE(queue->state(mountPoint).full);
    EXPECT_EQ(queue->statusText(), QStringLiteral("Backup drive %1 is full: 2 photos waiting. Free some space on it and the backup carries on.")
                                       .arg(QFileInfo(mountPoint).fileName()));

    // Room that fits the copies but not the 512,000,000 bytes: still marked full.
    ASSERT_TRUE(drive->resize(QStringLiteral("100m")));
    // The condition is never true, so this simply lets 150 ms pass in which the queue could
    // wrongly resume. 100 MiB is 104,857,600 bytes: enough for both photos and the spare bytes,
    // but below the mark for calling the drive free again.
    Wait::until([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_TRUE(queue->state(mountPoint).full);
    EXPECT_FALSE(QFile::exists(photo.target));

    // 600 MiB is 629,145,600 bytes, above the mark. No schedule() follows: the queue has to notice
    // the room and carry on by itself.
    ASSERT_TRUE(drive->resize(QStringLiteral("600m")));
    ASSERT_TRUE(Wait::until([&] { return journalJobs().isEmpty(); }));
    settle();
    EXPECT_EQ(contents(photo.target), QByteArray(3'000'000, 'p'));
    EXPECT_EQ(contents(other.target), QByteArray(3'000'000, 'q'));
    EXPECT_FALSE(queue->state(mountPoint).full);
    EXPECT_EQ(queue->statusText(), std::nullopt);
}

// A changed sidecar replaces a backup that already exists, so running out of room half-way must
// cost neither the old copy nor leave a partial one beside it.
TEST_F(BackupDrive, SidecarThatFillsTheDriveMarksItFullAndKeepsTheOldBackup)
{
    const QString mountPoint = testDriveLocation() + QStringLiteral("/kv-full-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    std::optional<BackupTestMount> drive = BackupTestMount::mount(mountPoint, QStringLiteral("1m"));
    if (!drive)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    makeQueue();
    const BackupJob sidecar = mirrorJob(QStringLiteral("a.xmp"), QByteArray(300'000, 'x'), mountPoint);
    // The old backup must be written before the drive is filled. After that 100,000 bytes are
    // left, too few for the 300,000 of the new sidecar.
    write(sidecar.target, "old backup");
    fillUntilFree(mountPoint, 100'000);
    queue->add({sidecar});
    settle();

    ASSERT_EQ(notices.named(BackupQueue::jobDone).size(), 1);
    EXPECT_TRUE(errorContains(notices.named(BackupQueue::jobDone).first(), BackupQueue::noSpace()));
    EXPECT_EQ(contents(sidecar.target), "old backup");
    EXPECT_FALSE(QFile::exists(mountPoint + QStringLiteral("/.kv-mirror-a.xmp")));
    EXPECT_TRUE(queue->state(mountPoint).full);
    // Sidecars are counted as changes, apart from the photos.
    EXPECT_EQ(queue->state(mountPoint).failedChanges, 1);
    EXPECT_EQ(journalJobs(), QList<BackupJob>{sidecar});
}

TEST_F(BackupDrive, NoSpaceOnTheSystemDiskNeverMarksItFull)
{
    // A small file system that the volumes layer's table shows as the system disk.
    const QString folder = dir.filePath(QStringLiteral("small"));
    std::optional<BackupTestMount> small = BackupTestMount::mount(folder, QStringLiteral("64k"));
    if (!small)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // With only "/" in the table, `folder` is taken to be on the system disk, while writes still
    // go to the real 64 KiB tmpfs. The 200,000 bytes therefore truly run out of room, but the
    // failure is booked under "/".
    Volumes::shared().setFakeMounts({fakeMount(QStringLiteral("/"), QStringLiteral("ext4"))});
    makeQueue();
    const BackupJob sidecar = mirrorJob(QStringLiteral("a.xmp"), QByteArray(200'000, 'x'), folder);
    queue->add({sidecar});
    settle();
    // Put back before the first assertion: a failed ASSERT leaves the test at once, and the shared
    // Volumes would keep the fake table for the tests after it.
    Volumes::shared().useRealMounts();

    ASSERT_EQ(notices.named(BackupQueue::jobDone).size(), 1);
    EXPECT_TRUE(errorContains(notices.named(BackupQueue::jobDone).first(), BackupQueue::noSpace()));
    EXPECT_FALSE(queue->state(QStringLiteral("/")).full);
    EXPECT_EQ(queue->state(QStringLiteral("/")).failedChanges, 1);
    EXPECT_EQ(journalJobs(), QList<BackupJob>{sidecar});
}

// The counterpart of the test above: same size and same sidecar, but with the real mount table, so
// the failure belongs to the small drive and does mark it full.
TEST_F(BackupDrive, SmallDriveMountedAtAnOrdinaryFolderIsADriveOfItsOwn)
{
    const QString folder = dir.filePath(QStringLiteral("small"));
    std::optional<BackupTestMount> small = BackupTestMount::mount(folder, QStringLiteral("64k"));
    if (!small)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    makeQueue();
    const BackupJob sidecar = mirrorJob(QStringLiteral("a.xmp"), QByteArray(200'000, 'x'), folder);
    queue->add({sidecar});
    settle();

    EXPECT_EQ(BackupQueue::drive(sidecar.target), folder);
    EXPECT_TRUE(queue->state(folder).full);
    EXPECT_EQ(queue->state(folder).failedChanges, 1);
    EXPECT_EQ(queue->drivesInUse(), QStringList{folder});
}

namespace {

// How a backup drive is attached at its folder.
enum class Attached { tmpfs, bind };

class UnpluggedDrive : public BackupQueueTest, public testing::WithParamInterface<Attached>
{
protected:
    // Returns nothing when the mount cannot be made, which the test turns into a skip. For a bind,
    // the files lie in a folder outside the mount point, so unmounting leaves the mount point
    // empty.
    std::optional<BackupTestMount> attach(const QString &mountPoint)
    {
        if (GetParam() == Attached::tmpfs)
            return BackupTestMount::mount(mountPoint, QStringLiteral("128m"));
        const QString medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(medium);
        return BackupTestMount::bind(medium, mountPoint);
    }
};

// Looks at one level only, but counts folders, hidden entries and special files too. An empty
// "Jobs" folder is thus enough to fail a check, where filesBelow() would not see it.
QStringList everythingIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

// An fstab drive such as /srv/backup: mounted at an ordinary folder, remembered when the
// backup folder was set, then unplugged, its mount point left behind as an empty folder.
TEST_P(UnpluggedDrive, KeepsItsJobsWaitingAndWritesNothingUnderItsMountPointUntilItIsBack)
{
    const QString mountPoint = dir.filePath(QStringLiteral("srv/backup"));
    std::optional<BackupTestMount> drive = attach(mountPoint);
    if (!drive)
        GTEST_SKIP() << "cannot mount here (needs root)";
    const QString folder = mountPoint + QStringLiteral("/Jobs");
    Volumes::shared().rememberDriveOf(folder);
    // The mark is written at the root of the drive, even though the remembered folder "Jobs" does
    // not exist yet. Checking it before the unmount makes sure that the drive really was marked
    // while it was there.
    const std::optional<QString> mark = DriveIdentity::read(mountPoint);
    ASSERT_TRUE(mark);
    ASSERT_TRUE(drive->unmount());

    makeQueue();
    QList<BackupJob> jobs;
    for (int i = 0; i < 3; ++i)
        jobs.append(hashedJob(QStringLiteral("IMG_%1.JPG").arg(i), QByteArray::number(i) + "photo", folder));
    jobs.append(mirrorJob(QStringLiteral("IMG_0.xmp"), "sidecar", folder));
    queue->add(jobs);
    // The first pass sees the jobs as they were added, the second as the new queue read them from
    // the journal. Each pass ends with a restart, so the queue that finally copies them is the
    // third.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "added" : "after a restart");
        queue->schedule(true);  // as when any other volume is mounted
        settle();
        EXPECT_TRUE(notices.named(BackupQueue::jobDone).isEmpty());
        EXPECT_EQ(journalJobs(), jobs);
        EXPECT_TRUE(everythingIn(mountPoint).isEmpty()) << "written into the unplugged drive's mount point";
        // The target is still assigned to its old mount point, although nothing is mounted there
        // and the folder now belongs to the system disk.
        EXPECT_EQ(BackupQueue::drive(jobs.first().target), mountPoint);
        const BackupQueue::DriveState state = queue->state(folder);
        EXPECT_FALSE(state.connected);
        EXPECT_EQ(state.photos, 3);
        EXPECT_EQ(state.changes, 1);
        // "backup" is the name of the mount point's last folder. The waiting sidecar is not part
        // of the number: four jobs, three photos.
        EXPECT_EQ(queue->statusText(), QStringLiteral("Backup waiting for backup to be plugged in: 3 photos"));
        EXPECT_EQ(queue->waiting(), (BackupQueue::Waiting{3, 0}));
        queue->waitUntilIdle();
        queue.reset();
        makeQueue();  // the journal's jobs are replayed while the drive is still away
    }

    ASSERT_TRUE(drive->mountAgain());
    queue->schedule(true);  // what the application does whenever a volume is mounted
    settle();
    EXPECT_TRUE(journalJobs().isEmpty());
    EXPECT_EQ(contents(jobs.at(1).target), "1photo");
    EXPECT_EQ(contents(jobs.at(3).target), "sidecar");
    EXPECT_TRUE(queue->state(folder).connected);
    EXPECT_EQ(queue->statusText(), std::nullopt);
}

// The returned names replace the index in the test's name, so a failure shows which kind of mount
// it came from.
INSTANTIATE_TEST_SUITE_P(Attached, UnpluggedDrive, testing::Values(Attached::tmpfs, Attached::bind),
                         [](const testing::TestParamInfo<Attached> &info) {
                             return info.param == Attached::tmpfs ? "Tmpfs" : "BindMount";
                         });

namespace {

// How the journal left by the crash names its jobs' drive: as lines are written now, or
// as lines were written before jobs kept their drive.
enum class Lines { withTheirDrive, older };

class CrashWithTheDriveAway : public BackupQueueTest, public testing::WithParamInterface<Lines>
{
protected:
    // A queue in a process of its own journals `count` jobs for the sources' files and is
    // killed with SIGKILL before it copies any.
    bool addedThenKilled(const QString &targets, int count)
    {
        QProcess runner;
        runner.start(QStringLiteral(BACKUP_QUEUE_RUNNER),
                     {journal, QStringLiteral("crash"), sources, targets, QString::number(count)});
        // True only if the runner ended within a minute and by a signal, which QProcess reports as
        // CrashExit. A runner that did not start, hung or ended normally gives false, and the test
        // stops there.
        return runner.waitForFinished(60'000) && runner.exitStatus() == QProcess::CrashExit;
    }
};

} // namespace

// A drive mounted at an ordinary folder, its jobs journalled, the program killed, the
// drive unplugged and the settings that remembered it lost: the replayed jobs wait for the
// drive and nothing lands in the folder its mount point left on the system disk.
TEST_P(CrashWithTheDriveAway, ReplayedJobsWaitForTheirDriveThoughNoSettingRemembersIt)
{
    const QString mountPoint = dir.filePath(QStringLiteral("srv/backup"));
    std::optional<BackupTestMount> drive = BackupTestMount::mount(mountPoint, QStringLiteral("128m"));
    if (!drive)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // Three photos and the sidecar make the four files that the runner is told to journal.
    for (int i = 0; i < 3; ++i)
        writeSource(QStringLiteral("IMG_%1.JPG").arg(i), QByteArray::number(i) + "photo");
    writeSource(QStringLiteral("IMG_0.xmp"), "sidecar");
    ASSERT_TRUE(addedThenKilled(mountPoint + QStringLiteral("/Jobs"), 4));
    // Read before the journal may be rewritten below, so the final comparison uses the jobs just
    // as the killed process left them.
    const QList<BackupJob> jobs = journalJobs();
    ASSERT_EQ(jobs.size(), 4);
    // Rewritten while no queue is open on the journal; the queue made further down is the first to
    // read these lines.
    if (GetParam() == Lines::older)
        write(journal, olderLines(jobs));
    ASSERT_TRUE(drive->unmount());
    // With the setting gone, what the queue knows of the drive has to come from the journal it
    // replays.
    Defaults::standard().remove(Volumes::rememberedDrivesKey);

    makeQueue();
    queue->schedule(true);
    settle();
    EXPECT_TRUE(notices.named(BackupQueue::jobDone).isEmpty());
    EXPECT_TRUE(everythingIn(mountPoint).isEmpty()) << "written into the unplugged drive's mount point";
    EXPECT_EQ(journalJobs().size(), 4);
    EXPECT_EQ(queue->statusText(), QStringLiteral("Backup waiting for backup to be plugged in: 3 photos"));

    ASSERT_TRUE(drive->mountAgain());
    queue->schedule(true);  // what the application does whenever a volume is mounted
    settle();
    EXPECT_TRUE(journalJobs().isEmpty());
    // The sources are still there, so each copy is compared with its own source and the check
    // holds for photos and the sidecar alike.
    for (const BackupJob &job : jobs)
        EXPECT_EQ(contents(job.target), contents(job.source)) << qPrintable(job.target);
    EXPECT_EQ(queue->statusText(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Lines, CrashWithTheDriveAway, testing::Values(Lines::withTheirDrive, Lines::older),
                         [](const testing::TestParamInfo<Lines> &info) {
                             return info.param == Lines::older ? "OlderLines" : "LinesWithTheirDrive";
                         });
