// The watch that mirrors changed project files onto the project's backup: real project
// folders, real inotify events, a real backup queue with its journal in a temporary folder,
// and real mounts for backup and project drives that come and go.
#include "KorveloCore/Projects/ProjectWatch.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Files/FileEvents.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/BackupTestMount.h"
#include "tests/support/ExitRunner.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace {

using TestFiles::contents;

// Makes the missing parent folders too. The file is closed on return, so a watch can see a
// finished save. A failed ASSERT leaves only this helper; the test goes on and fails at its own
// checks.
void write(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Sets a file's modification time `seconds` from a fixed moment.
void setAge(const QString &path, qint64 seconds)
{
    // The first time is for access and the second for modification; both are set alike, to whole
    // seconds. Counting from a fixed moment makes the ages of two files exact, however long the
    // test takes between them.
    const struct timespec times[2] = {{1'700'000'000 + seconds, 0}, {1'700'000'000 + seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Runs a watch and a queue as the application would. The watch turns saved files into jobs and
// adds them to the shared queue, the queue copies them, and its notification fills `added` and
// `adds`. Tests prove a copy by waiting for its bytes, and prove that nothing was copied by
// calling settle() first and checking the counts or the disk afterwards.
class ProjectWatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The settings are shared by the whole process; a project left out or listed by an earlier
        // test would change what is watched here.
        for (const QString &key : {ProjectWatch::leftOutKey, ProjectStore::projectsKey, ProjectStore::currentKey})
            Defaults::standard().remove(key);
        // "Picks" plays a Selects folder that was given another name, which the mirror rules must
        // treat like "Selects".
        SelectsFolders::setOtherNames({QStringLiteral("Picks")});
        queue = BackupQueue::create(dir.filePath(QStringLiteral("support/Pending backups.txt")));
        BackupQueue::setShared(queue);
        queue->schedule(true);
        // Delivery on the main thread, where the tests run, means `added` and `adds` need no lock.
        // It also means they lag behind the queue until the main thread gets to its posted work.
        Notifications::center().observe(BackupQueue::jobsAdded, &context, [this](const Notification &notice) {
            added += notice.userInfo.value(QStringLiteral("jobs")).value<QList<BackupJob>>();
            ++adds;
        }, Notifications::Delivery::MainThread);
    }

    void TearDown() override
    {
        // The watch goes first so that it can't add jobs any more, then the queue finishes what it
        // has. The other way round, a late job could still be copying while the folder is being
        // removed.
        watch.reset();
        // One test gives up its queue itself and leaves this empty.
        if (queue)
            queue->waitUntilIdle();
        BackupQueue::setShared(nullptr);
        SelectsFolders::setOtherNames({});
    }

    ProjectWatch::Options options()
    {
        ProjectWatch::Options result;
        // Counts batches of changes even when they lead to no job, so a test can tell "handled and
        // turned down" from "not seen yet".
        result.batchHandled = [this](const QList<BackupJob> &) { ++batches; };
        return result;
    }

    ProjectWatch &makeWatch()
    {
        watch = std::make_unique<ProjectWatch>(options());
        return *watch;
    }

    // A project saved in its folder, with its backup in `backup` (by default beside it).
    Project project(const QString &folder, std::optional<QString> backup = {})
    {
        Project result;
        result.name = QFileInfo(folder).fileName();
        result.firstDay = QDateTime::currentDateTimeUtc();
        result.folder = folder;
        // The default lies outside the project's folder, so copies on the backup don't raise
        // changes in the watched one.
        result.backupPath = backup.value_or(dir.filePath(QStringLiteral("backup/") + result.name));
        EXPECT_TRUE(QDir().mkpath(folder));
        result.save();
        return result;
    }

    // Lets everything queued so far reach the backup, and the queue's notifications, which
    // it posts to the main thread, reach the test.
    void settle()
    {
        // The order follows the path of a change: the watch hands over its jobs, the queue copies
        // them, and only then is there nothing more to post. Waiting for the queue first could
        // find it idle just before the watch adds to it.
        watch->settle();
        queue->waitUntilIdle();
        bool delivered = false;
        // Runs after whatever was posted to the main thread earlier, so once it has run, the
        // notifications before it have been counted.
        MainThread::post([&] { delivered = true; });
        Wait::until([&] { return delivered; });
    }

    // Compares the bytes and not just whether the file exists, so an older copy with other bytes
    // doesn't pass for the new one.
    static bool arrives(const QString &target, const QByteArray &bytes)
    {
        return Wait::until([&] { return contents(target) == bytes; }, std::chrono::seconds(20));
    }

    // Declared first and so destroyed last, after the queue that keeps its journal inside it.
    QTemporaryDir dir;
    std::shared_ptr<BackupQueue> queue;
    std::unique_ptr<ProjectWatch> watch;
    QObject context;
    QList<BackupJob> added;
    int adds = 0;
    // Atomic because the count goes up wherever the watch handles a batch, while the test reads it
    // on the main thread.
    std::atomic<int> batches = 0;
};

struct MirrorRow
{
    const char *name;
    const char *file; // inside the project
    bool mirrored;
};

class ProjectWatchMirrorRule : public ProjectWatchTest, public testing::WithParamInterface<MirrorRow>
{
};

TEST_P(ProjectWatchMirrorRule, choosesSidecarsEditsSelectsAndFinals)
{
    const QString folder = dir.filePath(QStringLiteral("Wedding"));
    const QString backup = dir.filePath(QStringLiteral("backup"));
    const QString file = folder + u'/' + QString::fromUtf8(GetParam().file);
    // The file must really exist, as job() turns down a path with nothing at it.
    write(file, "bytes");
    // A file is mirrored only if both the rule for its path and job() accept it. Nothing has been
    // written to the backup, so job() can't refuse because a copy is already there.
    const bool mirrored = ProjectWatch::isMirrored(file) && ProjectWatch::job(file, folder, backup);
    EXPECT_EQ(mirrored, GetParam().mirrored);
}

// The extension counts in either case, but the folder name FINALS only in capitals. A JPEG needs a
// Selects or FINALS folder around it, while sidecars and layered edits count anywhere. "Edits/xmp"
// is a file named xmp, with no extension to go by.
INSTANTIATE_TEST_SUITE_P(Table, ProjectWatchMirrorRule,
    testing::Values(MirrorRow{"sidecarInCapitals", "Day 1/IMG_1.XMP", true},
        MirrorRow{"rawBesideIt", "Day 1/IMG_1.CR3", false},
        MirrorRow{"jpegOutsideSelects", "Day 1/IMG_1.JPG", false},
        MirrorRow{"hiddenSidecar", "Day 1/.IMG_1.xmp", false},
        MirrorRow{"thumbsDbInFinals", "FINALS/Thumbs.db", false},
        MirrorRow{"jpegDeepInFinals", "FINALS/Album/Spread 1.jpg", true},
        MirrorRow{"lowerCaseFinalsDoNotCount", "finals/x.jpg", false},
        MirrorRow{"jpegInSelects", "Day 1/Selects/IMG_1.JPG", true},
        MirrorRow{"jpegInRenamedSelects", "Day 1/Picks/IMG_1.JPG", true},
        MirrorRow{"photoshopAndTiff", "Edits/IMG_1.psb", true},
        MirrorRow{"tiff", "Edits/IMG_1.tiff", true},
        MirrorRow{"noExtension", "Edits/xmp", false}),
    [](const testing::TestParamInfo<MirrorRow> &info) { return std::string(info.param.name); });

struct TargetRow
{
    const char *name;
    std::optional<QByteArray> target; // the backup copy's bytes; none: missing
    // Below zero the backup's copy is older than the source, above zero newer.
    qint64 targetAge;                 // seconds against the source's
    bool job;
};

class ProjectWatchTarget : public ProjectWatchTest, public testing::WithParamInterface<TargetRow>
{
};

TEST_P(ProjectWatchTarget, copiesWhatTheBackupLacksOrHasOlder)
{
    const QString folder = dir.filePath(QStringLiteral("Wedding"));
    const QString backup = dir.filePath(QStringLiteral("backup"));
    const QString file = folder + QStringLiteral("/Day 1/IMG_1.xmp");
    const QString target = backup + QStringLiteral("/Day 1/IMG_1.xmp");
    write(file, "sidecar");
    // The source sits at the fixed moment itself, so targetAge is exactly the difference between
    // the two files.
    setAge(file, 0);
    if (GetParam().target) {
        write(target, *GetParam().target);
        setAge(target, GetParam().targetAge);
    }
    const std::optional<BackupJob> job = ProjectWatch::job(file, folder, backup);
    ASSERT_EQ(job.has_value(), GetParam().job);
    if (job) {
        EXPECT_EQ(job->source, file);
        EXPECT_EQ(job->target, target);
        // "sidecar" has 7 bytes.
        EXPECT_EQ(job->size, 7);
        EXPECT_TRUE(job->isMirror());
        EXPECT_EQ(job->group, std::nullopt);
    }
}

// Another size asks for a copy whatever the times; the same size does so only when the backup is
// older. "SIDECAR" has the 7 bytes of the source but different ones, and still gets no job at the
// same time: sizes and times are compared, not contents.
INSTANTIATE_TEST_SUITE_P(Table, ProjectWatchTarget,
    testing::Values(TargetRow{"missing", std::nullopt, 0, true},
        TargetRow{"sameSizeSameTime", QByteArray("SIDECAR"), 0, false},
        TargetRow{"sameSizeNewer", QByteArray("SIDECAR"), 5, false},
        TargetRow{"sameSizeOlder", QByteArray("SIDECAR"), -1, true},
        TargetRow{"otherSizeNewer", QByteArray("side"), 5, true}),
    [](const testing::TestParamInfo<TargetRow> &info) { return std::string(info.param.name); });

TEST_F(ProjectWatchTest, onlyRegularFilesInsideTheProjectAndOutsideItsBackupGetJobs)
{
    const QString folder = dir.filePath(QStringLiteral("Wedding"));
    write(folder + QStringLiteral("/Day 1/IMG_1.xmp"), "sidecar");
    // A folder whose name ends like an edit, so the extension alone would let it through.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Edits/folder.tif")));
    // A link to a file that would itself get a job, so the refusal below can only be about the
    // link.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/Day 1/IMG_1.xmp"), folder + QStringLiteral("/Day 1/link.xmp")));
    write(dir.filePath(QStringLiteral("Elsewhere/IMG_2.xmp")), "sidecar");

    const QString backup = dir.filePath(QStringLiteral("backup"));
    EXPECT_FALSE(ProjectWatch::job(folder + QStringLiteral("/Edits/folder.tif"), folder, backup)) << "a folder";
    EXPECT_FALSE(ProjectWatch::job(folder + QStringLiteral("/Day 1/link.xmp"), folder, backup)) << "a link";
    EXPECT_FALSE(ProjectWatch::job(folder + QStringLiteral("/Day 1/gone.xmp"), folder, backup)) << "vanished";
    EXPECT_FALSE(ProjectWatch::job(dir.filePath(QStringLiteral("Elsewhere/IMG_2.xmp")), folder, backup));

    const QString inside = folder + QStringLiteral("/Backup");
    // Has 5 bytes against the source's 7, so the copy is out of date and the last check expects a
    // job from the same backup.
    write(inside + QStringLiteral("/Day 1/IMG_1.xmp"), "older");
    EXPECT_FALSE(ProjectWatch::job(inside + QStringLiteral("/Day 1/IMG_1.xmp"), folder, inside))
        << "a copy on a backup inside the project would be copied again without end";
    // The backup lying inside the project must not stop the project's own files from being copied
    // to it.
    EXPECT_TRUE(ProjectWatch::job(folder + QStringLiteral("/Day 1/IMG_1.xmp"), folder, inside));
}

TEST_F(ProjectWatchTest, savedFilesReachTheBackupAndOthersNever)
{
    const Project wedding = project(dir.filePath(QStringLiteral("Wedding")));
    makeWatch().watch(wedding);
    // The watch has to be in place before the first write; otherwise the files could reach the
    // backup by the catch-up at the start and not by the events this test is about.
    settle();
    ASSERT_EQ(watch->watchedFolders(), QStringList{wedding.folder});

    // Written first, so their batch is handled before the last copy arrives.
    const QString day = wedding.folder + QStringLiteral("/Day 1");
    write(day + QStringLiteral("/IMG_1.CR3"), "raw");
    write(day + QStringLiteral("/.IMG_1.x.xmp"), "hidden");
    write(wedding.folder + QStringLiteral("/FINALS/Thumbs.db"), "thumbs");
    write(day + QStringLiteral("/IMG_1.xmp"), "sidecar");
    write(wedding.folder + QStringLiteral("/FINALS/Album.jpg"), "final");
    write(day + QStringLiteral("/Picks/IMG_1.JPG"), "pick");

    const QString backup = *wedding.backupPath;
    EXPECT_TRUE(arrives(backup + QStringLiteral("/Day 1/IMG_1.xmp"), "sidecar"));
    EXPECT_TRUE(arrives(backup + QStringLiteral("/FINALS/Album.jpg"), "final"));
    EXPECT_TRUE(arrives(backup + QStringLiteral("/Day 1/Picks/IMG_1.JPG"), "pick"));
    // A missing file proves nothing while work is still under way, so everything is let through
    // before looking for the three that must not be there.
    settle();
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/Day 1/IMG_1.CR3")));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/Day 1/.IMG_1.x.xmp")));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/FINALS/Thumbs.db")));
    // One job each for the sidecar, the final and the pick; events that come more than once for a
    // save add no further job.
    EXPECT_EQ(added.size(), 3);

    // Saved again: the newer copy replaces the backup's.
    write(day + QStringLiteral("/IMG_1.xmp"), "sidecar, rated");
    EXPECT_TRUE(arrives(backup + QStringLiteral("/Day 1/IMG_1.xmp"), "sidecar, rated"));
}

TEST_F(ProjectWatchTest, watchingTwiceMakesOneWatchAndCatchesUpTwice)
{
    const Project wedding = project(dir.filePath(QStringLiteral("Wedding")));
    write(wedding.folder + QStringLiteral("/Day 1/IMG_1.xmp"), "sidecar");
    queue->hold(); // the first catch-up's copy must not make the second one's job needless
    makeWatch();
    // The two calls run at the same time on two threads, so both may find the project unwatched.
    // Only one of them may set up the watch.
    std::thread other([&] { watch->watch(wedding); });
    watch->watch(wedding);
    other.join();
    settle();
    // The event sources are children of the watch object, so a second one made by the race would
    // be found here even if the list of folders shows the project once.
    EXPECT_EQ(watch->findChildren<FileEvents *>().size(), 1);
    EXPECT_EQ(watch->watchedFolders(), QStringList{wedding.folder});
    // Each call looks through the project for itself and adds its own job for the same sidecar, as
    // the backup still lacks it while the queue is held.
    EXPECT_EQ(adds, 2);
    queue->release();
    EXPECT_TRUE(arrives(*wedding.backupPath + QStringLiteral("/Day 1/IMG_1.xmp"), "sidecar"));
}

TEST_F(ProjectWatchTest, projectsWithoutBackupOrFolderAreNotWatched)
{
    Project noBackup = project(dir.filePath(QStringLiteral("NoBackup")));
    // Only this copy loses its backup; the file on disk still has one. The watch must go by the
    // project it is handed.
    noBackup.backupPath.reset();
    Project missing = project(dir.filePath(QStringLiteral("Missing")));
    // Removed after project() made and saved it, so the project is complete except that its folder
    // is gone.
    ASSERT_TRUE(QDir(missing.folder).removeRecursively());
    makeWatch().watch(noBackup);
    watch->watch(missing);
    settle();
    EXPECT_TRUE(watch->watchedFolders().isEmpty());
    EXPECT_EQ(adds, 0);
}

TEST_F(ProjectWatchTest, aLeftOutProjectGetsNothingUntilIncludedAgain)
{
    const Project wedding = project(dir.filePath(QStringLiteral("Wedding")));
    const Project gala = project(dir.filePath(QStringLiteral("Gala")));
    ProjectStore::add(wedding);
    ProjectStore::add(gala);
    makeWatch().watchAll();
    settle();
    ASSERT_EQ(watch->watchedFolders(), (QStringList{gala.folder, wedding.folder}));

    // Leaving a project out stops its watch at once, without another watchAll.
    watch->setLeftOut(wedding, true);
    watch->setLeftOut(gala, true);
    // Gala comes first although Wedding was left out before it.
    EXPECT_EQ(Defaults::standard().stringListValue(ProjectWatch::leftOutKey), (QStringList{gala.folder, wedding.folder}));
    EXPECT_TRUE(watch->watchedFolders().isEmpty());
    // Saved while nothing watches. It must stay off the backup for now, but it is also the file
    // that shows the catch-up further down.
    write(wedding.folder + QStringLiteral("/Day 1/IMG_1.xmp"), "sidecar");
    watch->watchAll();
    settle();
    EXPECT_TRUE(watch->watchedFolders().isEmpty());
    EXPECT_EQ(adds, 0);

    // Including the project again starts its watch and catches up, so the sidecar saved meanwhile
    // is copied without being written again.
    watch->setLeftOut(wedding, false);
    EXPECT_EQ(Defaults::standard().stringListValue(ProjectWatch::leftOutKey), QStringList{gala.folder});
    EXPECT_TRUE(arrives(*wedding.backupPath + QStringLiteral("/Day 1/IMG_1.xmp"), "sidecar"));
    EXPECT_EQ(watch->watchedFolders(), QStringList{wedding.folder});
}

TEST_F(ProjectWatchTest, aDamagedLeftOutEntryKeepsTheOthersLeftOut)
{
    const Project wedding = project(dir.filePath(QStringLiteral("Wedding")));
    const Project gala = project(dir.filePath(QStringLiteral("Gala")));
    // The number is what a damaged setting might hold. Giving up on the whole list because of it
    // would start mirroring Gala against the user's choice.
    Defaults::standard().setValue(ProjectWatch::leftOutKey, QVariantList{gala.folder, qint64(5)});
    makeWatch().setLeftOut(wedding, true);
    // Writing the list again drops the entry that isn't a path and keeps Gala next to the new one.
    EXPECT_EQ(Defaults::standard().value(ProjectWatch::leftOutKey), QVariant(QVariantList{gala.folder, wedding.folder}));
    watch->watch(gala);
    settle();
    EXPECT_TRUE(watch->watchedFolders().isEmpty());
}

TEST_F(ProjectWatchTest, watchAllLeavesDeliveredProjectsAlone)
{
    Project delivered = project(dir.filePath(QStringLiteral("Delivered")));
    delivered.delivered = true;
    // Saved before it is added, since the store loads its projects from their files.
    delivered.save();
    ProjectStore::add(delivered);
    makeWatch().watchAll();
    settle();
    EXPECT_TRUE(watch->watchedFolders().isEmpty());
}

TEST_F(ProjectWatchTest, aBackupInsideTheProjectIsNeverMirroredAgain)
{
    const QString folder = dir.filePath(QStringLiteral("Wedding"));
    const Project wedding = project(folder, folder + QStringLiteral("/Backup"));
    write(folder + QStringLiteral("/Day 1/IMG_1.xmp"), "sidecar");
    makeWatch().watch(wedding);
    // The copy is itself a sidecar inside the watched folder, so its arrival raises a change of
    // its own.
    EXPECT_TRUE(arrives(folder + QStringLiteral("/Backup/Day 1/IMG_1.xmp"), "sidecar"));
    settle();
    const int before = adds;
    // Watching again looks through the whole project, backup included. The original is up to date
    // and the copy on the backup doesn't count, so no job may follow.
    watch->watch(wedding);
    settle();
    EXPECT_EQ(adds, before);
    // A copy of the copy would land here, one Backup deeper.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Backup/Backup")));
}

// The queue keeps and copies what its journal refused; the watch only logs the refusal.
TEST_F(ProjectWatchTest, jobsTheJournalRefusesAreStillCopiedAndTheWatchGoesOn)
{
    TmpfsMount journalDrive(1 << 20);
    if (!journalDrive.isMounted())
        GTEST_SKIP() << journalDrive.reason().toStdString();
    // Takes the place of the queue from SetUp, both in the fixture and as the shared one, so its
    // journal lies on a drive that can be made read-only.
    queue = BackupQueue::create(journalDrive.filePath(QStringLiteral("Pending backups.txt")));
    BackupQueue::setShared(queue);
    queue->schedule(true);
    ASSERT_TRUE(journalDrive.remountReadOnly()) << journalDrive.reason().toStdString();

    const Project wedding = project(dir.filePath(QStringLiteral("Wedding")));
    write(wedding.folder + QStringLiteral("/Day 1/IMG_1.xmp"), "caught up");
    // The first file is there before the watch and goes by the catch-up, the second is saved
    // afterwards and goes by an event. Both ways have to survive the journal's refusal.
    makeWatch().watch(wedding);
    EXPECT_TRUE(arrives(*wedding.backupPath + QStringLiteral("/Day 1/IMG_1.xmp"), "caught up"));
    write(wedding.folder + QStringLiteral("/Day 1/IMG_2.xmp"), "saved");
    EXPECT_TRUE(arrives(*wedding.backupPath + QStringLiteral("/Day 1/IMG_2.xmp"), "saved"));

    // The watch goes before the queue it adds to, as in TearDown, which then finds both gone. The
    // shared reference is given up as well, all before journalDrive leaves scope.
    watch.reset();
    queue->waitUntilIdle();
    queue.reset(); // before its journal's drive goes
    BackupQueue::setShared(nullptr);
}

// The backup drive is a bind mount, so its files outlive being pulled out.
TEST_F(ProjectWatchTest, changesWhileTheBackupIsAwayAreCopiedAfterItsNextMount)
{
    const QString driveFiles = dir.filePath(QStringLiteral("drive-files"));
    ASSERT_TRUE(QDir().mkpath(driveFiles));
    std::optional<BackupTestMount> drive = BackupTestMount::bind(driveFiles, dir.filePath(QStringLiteral("Backup Drive")));
    if (!drive)
        GTEST_SKIP() << "cannot bind-mount here (needs root)";
    // Lies below the mount point, so with the drive away the same path would lead to the disk
    // underneath.
    const QString backup = drive->path() + QStringLiteral("/Wedding");
    Volumes::shared().rememberDriveOf(backup); // as the project's backup setting does
    const Project wedding = project(dir.filePath(QStringLiteral("Wedding")), backup);
    ProjectStore::add(wedding);
    write(wedding.folder + QStringLiteral("/Day 1/IMG_1.xmp"), "kept");
    makeWatch().watchAll();
    ASSERT_TRUE(arrives(backup + QStringLiteral("/Day 1/IMG_1.xmp"), "kept"));
    settle();

    ASSERT_TRUE(drive->unmount());
    const int before = adds;
    const int batchesBefore = batches;
    write(wedding.folder + QStringLiteral("/Day 1/IMG_2.xmp"), "made while away");
    // Once a batch has been handled, the unchanged count below means that the watch saw the file
    // and added no job, not that it hadn't got to it yet.
    ASSERT_TRUE(Wait::until([&] { return batches > batchesBefore; }));
    watch->watchAll(); // as a mount of another drive would
    settle();
    EXPECT_EQ(adds, before);
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/Day 1/IMG_2.xmp"))) << "written onto the disk beneath";

    ASSERT_TRUE(drive->mountAgain());
    // The file isn't saved again, so it can only reach the backup because the watch compares the
    // project with the drive that has come back.
    watch->watchAll();
    EXPECT_TRUE(arrives(backup + QStringLiteral("/Day 1/IMG_2.xmp"), "made while away"));
    settle();
    // One job from before the drive went and one after. IMG_1 was on the backup already and must
    // not be copied a second time.
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added.last().source, wedding.folder + QStringLiteral("/Day 1/IMG_2.xmp")) << "only what changed";
}

// The project's own drive goes away with its watch on it (a tmpfs: its watches go with the
// file system) and comes back.
TEST_F(ProjectWatchTest, aProjectDriveMountedAgainIsWatchedAgain)
{
    std::optional<BackupTestMount> drive = BackupTestMount::mount(dir.filePath(QStringLiteral("Project Drive")));
    if (!drive)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // The backup stays in the temporary folder, so only the project's side goes away.
    const Project wedding = project(drive->path() + QStringLiteral("/Wedding"));
    ProjectStore::add(wedding);
    makeWatch().watchAll();
    settle();
    ASSERT_EQ(watch->watchedFolders(), QStringList{wedding.folder});

    // A tmpfs loses its files when unmounted, which is why the project is made again after the
    // mount.
    ASSERT_TRUE(drive->unmount());
    ASSERT_TRUE(drive->mountAgain());
    project(wedding.folder); // the same project, on the drive as it comes back
    watch->watchAll(); // what the application does after each mount
    // Lets the catch-up finish before the sidecar is written, so the file arrives only if the
    // folder is really watched again. The path is the same as before, and a watch that trusted its
    // old entry would stay deaf.
    settle();
    write(wedding.folder + QStringLiteral("/Day 1/IMG_1.xmp"), "after the mount");
    EXPECT_TRUE(arrives(*wedding.backupPath + QStringLiteral("/Day 1/IMG_1.xmp"), "after the mount"));
}

// The shared watch's work ends with the application: a quit while its queue rereads the
// register of projects leaves the exit handlers alone to destroy the register's cache and
// the settings. (ThreadSanitizer reports the race otherwise; a plain build may crash.)
TEST(ProjectWatchShared, aQuitWhileItWorksEndsTheProcessCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Runs in a process of its own, because exit handlers run when a process ends and the tests'
    // own process has to go on.
    const ExitRunner runner =
        ExitRunner::run(QStringLiteral(PROJECT_WATCH_EXIT_RUNNER), {dir.filePath(QStringLiteral("Wedding"))});
    ASSERT_TRUE(runner.finished);
    // A process killed by a signal reports CrashExit, so this tells a crash on the way out from an
    // ordinary failure, which the exit code shows.
    EXPECT_EQ(runner.status, QProcess::NormalExit) << runner.said;
    EXPECT_EQ(runner.code, 0) << runner.said;
}

} // namespace
