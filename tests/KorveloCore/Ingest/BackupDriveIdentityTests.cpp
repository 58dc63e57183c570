// Backup drives known by the mark they were given when chosen: jobs wait for that very
// drive, never write to another mounted in its place or to the folder its mount point
// left behind, and follow it when it is mounted elsewhere. Drives are real: ext4 disk
// images on loop devices, or bind mounts of folders where a table's rows want many.
#include "tests/KorveloCore/Ingest/BackupQueueFixture.h"
#include "tests/KorveloCore/Ingest/BackupTestPrinting.h"
#include "tests/support/BackupTestMount.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/DestinationMark.h"
#include "Platform/Drives/Destinations.h"
#include "Platform/Drives/DriveIdentity.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

using BackupDriveIdentity = BackupQueueTest;

QStringList identityTestFilesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(folder.size() + 1));
    files.sort();
    return files;
}

// What a backup left on a drive: everything but the drive's own mark.
QStringList backupsOn(const QString &medium)
{
    QStringList files = identityTestFilesBelow(medium);
    files.removeAll(DriveIdentity::fileName);
    files.removeAll(DestinationMark::fileName);
    return files;
}

QString uniqueDrivePlace(const QString &folder, const QString &stem)
{
    return folder + QLatin1Char('/') + stem + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// Binds `folder` at `mountPoint` into `slot`, which a table row's change fills.
bool bindInto(std::optional<BackupTestMount> &slot, const QString &folder, const QString &mountPoint)
{
    std::optional<BackupTestMount> made = BackupTestMount::bind(folder, mountPoint);
    if (made)
        slot.emplace(std::move(*made));
    return slot.has_value();
}

QString madeFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace

// A new ingest while the backup drive is unplugged and the settings were lost: its folder
// is an empty folder on the system disk wherever the drive was mounted, which must never
// take a backup. The jobs pending in the journal name the folder's mark: the new jobs for
// that folder take it, and wait for the drive.
TEST_F(BackupDriveIdentity, DriveUnpluggedWithTheSettingsLostGetsNothingUntilItIsBackByWhatTheJournalKnows)
{
    const QString mountPoint = uniqueDrivePlace(dir.filePath(QStringLiteral("srv/photo drives")), QStringLiteral("kv-backup-"));
    std::optional<BackupTestMount> drive = BackupTestMount::image(dir.filePath(QStringLiteral("drive.img")), mountPoint);
    if (!drive)
        GTEST_SKIP() << "cannot loop-mount a disk image here (needs root)";
    ASSERT_TRUE(Destinations::shared().choose(mountPoint).destination);
    ASSERT_TRUE(drive->unmount());
    constexpr int count = 20;
    QList<BackupJob> jobs;
    const auto job = [&](int i) {
        return hashedJob(QStringLiteral("IMG_%1.CR3").arg(i), QByteArray(10'000, char('a' + i)), mountPoint + QStringLiteral("/Wedding"));
    };
    makeQueue();
    jobs.append(job(0));
    queue->add({jobs.first()});
    settle();

    for (const QString &key : {Destinations::settingsKey, Volumes::rememberedDrivesKey})
        Defaults::standard().remove(key);
    queue.reset();
    makeQueue(); // the next start reads the journal
    for (int i = 1; i < count; ++i)
        jobs.append(job(i));
    queue->add(jobs.sliced(1));
    queue->schedule(true);
    settle();

    EXPECT_EQ(jobs.last().destination, jobs.first().destination);
    EXPECT_TRUE(identityTestFilesBelow(mountPoint).isEmpty()) << "written into the empty mount point on the system disk";
    EXPECT_TRUE(QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(journalJobs().size(), count);
    EXPECT_TRUE(queue->statusText().value_or(QString()).contains(QStringLiteral("is not on the drive it was chosen on")))
        << queue->statusText().value_or(QString()).toStdString();

    ASSERT_TRUE(drive->mountAgain());
    queue->schedule(true);  // what the application does whenever a volume is mounted
    settle();
    EXPECT_TRUE(journalJobs().isEmpty());
    EXPECT_EQ(backupsOn(mountPoint).size(), count);
    for (const BackupJob &each : std::as_const(jobs))
        EXPECT_EQ(contents(each.target), contents(each.source));
    EXPECT_EQ(queue->statusText(), std::nullopt);
}

// Jobs made for drive A; drive B mounted at the same folder; the program restarted with
// its settings lost: B gets nothing, and A gets every backup once it is back.
TEST_F(BackupDriveIdentity, AnotherDriveAtTheSameMountPointNeverGetsTheJobs)
{
    const QString mountPoint = uniqueDrivePlace(testDriveLocation(), QStringLiteral("kv-point-"));
    std::optional<BackupTestMount> driveA = BackupTestMount::image(dir.filePath(QStringLiteral("a.img")), mountPoint);
    if (!driveA)
        GTEST_SKIP() << "cannot loop-mount a disk image here (needs root)";
    const QString folder = mountPoint + QStringLiteral("/Jobs");
    Volumes::shared().rememberDriveOf(folder);  // as when the backup folder is chosen
    ASSERT_TRUE(QFile::exists(mountPoint + QLatin1Char('/') + DriveIdentity::fileName));

    makeQueue();
    queue->hold();  // journalled, not yet copied: an ingest still running
    constexpr int count = 10;
    QList<BackupJob> jobs;
    for (int i = 0; i < count; ++i)
        jobs.append(hashedJob(QStringLiteral("IMG_%1.JPG").arg(i), QByteArray(5'000, char('k' + i)), folder));
    queue->add(jobs);
    queue.reset();

    ASSERT_TRUE(driveA->unmount());
    std::optional<BackupTestMount> driveB = BackupTestMount::image(dir.filePath(QStringLiteral("b.img")), mountPoint);
    ASSERT_TRUE(driveB);
    const QStringList onDriveB = identityTestFilesBelow(mountPoint);
    Defaults::standard().remove(Volumes::rememberedDrivesKey);
    makeQueue();  // the journal's jobs are replayed
    queue->schedule(true);
    settle();

    EXPECT_EQ(identityTestFilesBelow(mountPoint), onDriveB) << "written to the other drive";
    EXPECT_TRUE(notices.named(BackupQueue::jobDone).isEmpty());
    EXPECT_EQ(journalJobs().size(), count);
    EXPECT_FALSE(queue->state(folder).connected);
    EXPECT_EQ(queue->statusText(), QStringLiteral("Backup waiting for %1 to be plugged in: %2 photos")
                                       .arg(QFileInfo(mountPoint).fileName()).arg(count));

    ASSERT_TRUE(driveB->unmount());
    ASSERT_TRUE(driveA->mountAgain());
    queue->schedule(true);
    settle();
    EXPECT_TRUE(journalJobs().isEmpty());
    EXPECT_EQ(backupsOn(mountPoint).size(), count);
    for (const BackupJob &job : std::as_const(jobs))
        EXPECT_EQ(contents(job.target), contents(job.source));
}

namespace {

// A chosen drive A, bound at its first mount point, and what happened to it before its
// jobs run.
struct DriveChange
{
    const char *name;
    std::function<void(BackupTestMount &driveA, std::optional<BackupTestMount> &other, const QString &mediumA,
                        const QString &mediumB, const QString &elsewhere)>
        apply;
    DriveLocation::Found found;
    bool backupsOnA;
};

} // namespace

TEST_F(BackupDriveIdentity, JobsRunOnlyOnTheDriveThatCarriesTheirMark)
{
    const DriveChange changes[] = {
        {"sameDriveRemountedElsewhere",
         [](BackupTestMount &a, std::optional<BackupTestMount> &other, const QString &mediumA, const QString &, const QString &elsewhere) {
             ASSERT_TRUE(a.unmount());
             ASSERT_TRUE(bindInto(other, mediumA, elsewhere));
         },
         DriveLocation::Found::here, true},
        {"anotherDriveAtItsMountPoint",
         [](BackupTestMount &a, std::optional<BackupTestMount> &other, const QString &, const QString &mediumB, const QString &) {
             ASSERT_TRUE(DriveIdentity::mark(mediumB));  // a drive the program knows, of its own
             ASSERT_TRUE(a.unmount());
             ASSERT_TRUE(bindInto(other, mediumB, a.path()));
         },
         DriveLocation::Found::another, false},
        {"emptyMountPoint",
         [](BackupTestMount &a, std::optional<BackupTestMount> &, const QString &, const QString &, const QString &) {
             ASSERT_TRUE(a.unmount());
         },
         DriveLocation::Found::away, false},
        {"settingsLostWithTheMarkPresent",
         [](BackupTestMount &, std::optional<BackupTestMount> &, const QString &, const QString &, const QString &) {
             Defaults::standard().remove(Volumes::rememberedDrivesKey);
         },
         DriveLocation::Found::here, true},
        {"markDeletedByTheUser",
         [](BackupTestMount &, std::optional<BackupTestMount> &, const QString &mediumA, const QString &, const QString &) {
             ASSERT_TRUE(QFile::remove(mediumA + QLatin1Char('/') + DriveIdentity::fileName));
         },
         DriveLocation::Found::unmarked, false},
    };
    for (const DriveChange &change : changes) {
        SCOPED_TRACE(change.name);
        const QString rowFolder = madeFolder(dir.filePath(QString::fromLatin1(change.name)));
        const QString mediumA = madeFolder(rowFolder + QStringLiteral("/drive-a"));
        const QString mediumB = madeFolder(rowFolder + QStringLiteral("/drive-b"));
        const QString mountPoint = rowFolder + QStringLiteral("/point");
        const QString elsewhere = rowFolder + QStringLiteral("/elsewhere");
        std::optional<BackupTestMount> driveA = BackupTestMount::bind(mediumA, mountPoint);
        if (!driveA)
            GTEST_SKIP() << "cannot bind-mount here (needs root)";
        Volumes::shared().rememberDriveOf(mountPoint + QStringLiteral("/Jobs"));
        const QList<BackupJob> jobs{hashedJob(QStringLiteral("%1.jpg").arg(change.name), "photo", mountPoint + QStringLiteral("/Jobs")),
                                    mirrorJob(QStringLiteral("%1.xmp").arg(change.name), "sidecar", mountPoint + QStringLiteral("/Jobs"))};
        std::optional<BackupTestMount> other;
        change.apply(*driveA, other, mediumA, mediumB, elsewhere);

        const DriveLocation where = Volumes::shared().locate(*jobs.first().drive);
        EXPECT_EQ(where.found, change.found);
        QFile::remove(journal);
        makeQueue();
        queue->add(jobs);
        queue->schedule(true);
        settle();

        const QStringList expected{QStringLiteral("Jobs/%1.jpg").arg(change.name), QStringLiteral("Jobs/%1.xmp").arg(change.name)};
        EXPECT_EQ(backupsOn(mediumA), change.backupsOnA ? expected : QStringList());
        EXPECT_TRUE(backupsOn(mediumB).isEmpty()) << "written to another drive";
        EXPECT_EQ(journalJobs().isEmpty(), change.backupsOnA);
        if (change.found == DriveLocation::Found::unmarked) {
            EXPECT_TRUE(where.problem(*jobs.first().drive).contains(QStringLiteral("choose the folder on it again")));
        }
        if (!driveA->isMounted() && !other) {
            EXPECT_TRUE(identityTestFilesBelow(mountPoint).isEmpty()) << "written into the empty mount point";
        }
        queue.reset();
    }
}
