/*
 * Checks which drive a path belongs to, against made-up mount tables and against the kernel's own,
 * where a test mounts something small or skips itself if it may not. The tests first remember a
 * drive for a folder, then change the table and ask again: a path on a remembered drive that is
 * away must still answer with that drive, not with the root mount that now holds it. What is
 * remembered goes through a settings store in a form that is checked as well. Other tests follow
 * the signals sent as mounts come and go.
 */
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/DriveIdentity.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <thread>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

// A small tmpfs mounted for one test; unmounted again when it goes.
class CardMount
{
public:
    // A failed mount isn't an error here: isMounted() then answers false, and the test decides
    // whether to skip.
    explicit CardMount(const QString &folder)
        : m_folder(folder)
    {
        // mount(2) needs an existing folder to mount on.
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~CardMount() { unmount(); }
    bool isMounted() const { return m_mounted; }
    void unmount()
    {
        // A test may unmount by hand before the destructor does it again. The flag makes the
        // second call do nothing, so it can't detach another mount made at the same folder since.
        // MNT_DETACH takes the mount out of the tree even while something still has it in use.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        m_mounted = false;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

// A made-up machine: a system disk, a drive at an fstab place, a desktop's card, and a
// drive remembered for a folder. Paths lie under a temporary folder, so they are
// canonical and never meet the real machine's mounts.
TEST(Volumes, TheDriveOfAPathIsTheMountThatHoldsItOrTheDriveRememberedForItsFolder)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString backup = root + "/srv/backup";
    const QString card = root + "/media/me/CARD";
    const QString nas = root + "/nas";
    Volumes volumes;
    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount(backup, "ext4"), fakeMount(nas, "nfs4")});
    // Only the backup drive is remembered. The NAS is in the table at this moment too, but nothing
    // asks for it to be kept.
    volumes.rememberDriveOf(backup + "/Jobs");
    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount(card, "vfat")}); // the backup drive unplugged

    // The drive is remembered for Jobs, yet all paths under its mount point count as its own. The
    // match goes by whole path components: srv/backup2 begins with the same letters as srv/backup
    // but lies beside it, so the root mount holds it. A ".." is worked out first, so
    // backup/../elsewhere has left the drive.
    struct Case
    {
        const char *name;
        QString path;
        QString mountPoint;
        bool mounted;
        bool remembered;
    } cases[] = {
        {"onTheUnpluggedDrive", backup + "/Jobs/2024/a.jpg", backup, false, true},
        {"itsMountPoint", backup, backup, false, true},
        {"outsideTheRememberedFolder", backup + "/Other", backup, false, true},
        {"besideItsMountPoint", root + "/srv/backup2/a.jpg", "/", true, false},
        {"onAMountedCard", card + "/DCIM/100/IMG_0001.JPG", card, true, false},
        {"parentOfACard", root + "/media/me", "/", true, false},
        {"dotDotOutOfTheDrive", backup + "/../elsewhere", "/", true, false},
        {"nasNeverRemembered", nas + "/photos", "/", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Drive drive = volumes.drive(c.path);
        EXPECT_EQ(drive.mountPoint, c.mountPoint);
        EXPECT_EQ(drive.mounted, c.mounted);
        // The remembered cases are all unplugged here, so both calls must give the same Drive,
        // with mounted false.
        EXPECT_EQ(volumes.rememberedDrive(c.path), c.remembered ? std::optional<Drive>(drive) : std::nullopt);
    }
    EXPECT_EQ(volumes.drive(backup + "/Jobs").name(), "backup");
    EXPECT_EQ(volumes.drive(card).name(), "CARD");

    // Plugged in again, and something else mounted inside it.
    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount(backup, "ext4"), fakeMount(backup + "/Jobs/inner", "tmpfs")});
    // The same path now answers with mounted true, because the table holds the backup drive again.
    EXPECT_EQ(volumes.drive(backup + "/Jobs/a.jpg"), (Drive{backup, true, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(volumes.rememberedDrive(backup + "/Jobs/a.jpg"), (Drive{backup, false, std::nullopt, std::nullopt, std::nullopt}))
        << "remembered, plugged in or not";
    // Both the backup drive and the mount inside it hold this path; the deeper one wins.
    EXPECT_EQ(volumes.drive(backup + "/Jobs/inner/a.jpg").mountPoint, backup + "/Jobs/inner");

    // An empty list is a table without mounts, not a return to the real one, whose root would hold
    // the path.
    volumes.setFakeMounts({});
    EXPECT_EQ(volumes.drive(root + "/a.jpg"), Drive()) << "no mount holds it";
}

TEST(Volumes, RememberingKeepsAnUnpluggedDriveAndForgetsAFolderMovedToTheSystemDisk)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString backup = root + "/backup";
    Defaults settings;
    // Volumes writes to the settings given to it, so the test can read the stored value back and
    // put others in its place.
    Volumes volumes(settings);
    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount(backup, "ext4")});
    volumes.rememberDriveOf(backup + "/Jobs");
    // The key is the folder that was chosen, and the value describes its drive. The made-up mount
    // has neither a UUID nor a label, so the mount point stands alone.
    const QVariantMap stored{{backup + "/Jobs", QVariantMap{{"mountPoint", backup}}}};
    EXPECT_EQ(settings.dictionaryValue(Volumes::rememberedDrivesKey), stored);

    // Set again while the drive is away: it is still the folder's drive.
    volumes.setFakeMounts({fakeMount("/", "ext4")});
    // With the drive away the root mount holds this folder, but the folder still lies under the
    // mount point stored for it, so the entry stays.
    volumes.rememberDriveOf(backup + "/Jobs");
    EXPECT_EQ(settings.dictionaryValue(Volumes::rememberedDrivesKey), stored);

    // A folder on the system disk has no drive to remember; what was remembered for it goes.
    const QVariantMap other{{root + "/home", QVariantMap{{"mountPoint", root + "/old"}}}};
    // Here the stored mount point, old, doesn't hold the folder home. Remembering home must remove
    // that entry alone and leave the one for Jobs.
    QVariantMap both = stored;
    both.insert(other);
    settings.setValue(Volumes::rememberedDrivesKey, both);
    volumes.rememberDriveOf(root + "/home");
    EXPECT_EQ(settings.dictionaryValue(Volumes::rememberedDrivesKey), stored);

    // A value of the wrong shape remembers nothing and is replaced at the next remembering.
    settings.setValue(Volumes::rememberedDrivesKey, QStringLiteral("/backup"));
    // The root mount answers, and it is mounted; a drive still remembered would come back with
    // mounted false.
    EXPECT_TRUE(volumes.drive(backup + "/Jobs").mounted);
    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount(backup, "ext4")});
    volumes.rememberDriveOf(backup + "/Jobs");
    EXPECT_EQ(settings.dictionaryValue(Volumes::rememberedDrivesKey), stored);
}

TEST(Volumes, AnEmptyPathResolvesToNothing)
{
    EXPECT_EQ(Volumes::resolved(QString()), QString());
}

TEST(Volumes, DriveStoredForm)
{
    // Only an absolute mount point is required: without one the whole value is refused. A UUID or
    // label that is empty or not a string is merely left out, so the number 12 and the label ""
    // still give a drive with neither.
    struct Case
    {
        const char *name;
        QVariant stored;
        std::optional<Drive> drive;
    } cases[] = {
        {"full", QVariantMap{{"mountPoint", "/srv/backup"}, {"uuid", "1234-ABCD"}, {"label", "Backup"}},
         Drive{"/srv/backup", false, "1234-ABCD", "Backup", std::nullopt}},
        {"mountPointOnly", QVariantMap{{"mountPoint", "/srv/backup"}}, Drive{"/srv/backup", false, std::nullopt, std::nullopt, std::nullopt}},
        {"idsOfTheWrongType", QVariantMap{{"mountPoint", "/srv/backup"}, {"uuid", 12}, {"label", ""}},
         Drive{"/srv/backup", false, std::nullopt, std::nullopt, std::nullopt}},
        {"relativeMountPoint", QVariantMap{{"mountPoint", "srv/backup"}}, std::nullopt},
        {"noMountPoint", QVariantMap{{"uuid", "1234-ABCD"}}, std::nullopt},
        {"notADictionary", QStringLiteral("/srv/backup"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Drive::fromStored(c.stored), c.drive);
        // The cases with a drive must also survive being stored and read back. Their mounted is
        // false, as it is for what is read from the store.
        if (c.drive) {
            EXPECT_EQ(Drive::fromStored(c.drive->toStored()), c.drive);
        }
    }
    // Whether the drive is mounted isn't stored, and a missing UUID leaves no key behind.
    EXPECT_EQ((Drive{"/srv/backup", true, std::nullopt, "Backup", std::nullopt}.toStored()),
              (QVariantMap{{"mountPoint", "/srv/backup"}, {"label", "Backup"}}));
    // The label is the name where there is one; otherwise the last part of the mount point is.
    EXPECT_EQ((Drive{"/srv/backup", true, std::nullopt, "Wedding 2024", std::nullopt}.name()), "Wedding 2024");
    EXPECT_EQ((Drive{"/srv/backup", true, std::nullopt, std::nullopt, std::nullopt}.name()), "backup");
}

// An fstab drive mounted at an ordinary folder, remembered for the backup folder, pulled
// out and plugged in again, with the kernel's own table.
TEST(Volumes, RealDriveAtAnOrdinaryFolderIsUnpluggedAndBack)
{
    // Declared before the mounts, so it is destroyed after them: they are gone by the time the
    // folder is removed.
    QTemporaryDir dir;
    const QString mountPoint = QFileInfo(dir.path()).canonicalFilePath() + "/backup";
    Volumes volumes;
    CardMount drive(mountPoint);
    if (!drive.isMounted())
        GTEST_SKIP() << "this machine does not allow mounting a tmpfs";
    // Jobs is never made on the drive: a folder can be remembered before it exists.
    volumes.rememberDriveOf(mountPoint + "/Jobs");
    EXPECT_EQ(volumes.drive(mountPoint + "/Jobs/a.jpg"), (Drive{mountPoint, true, std::nullopt, std::nullopt, std::nullopt}));
    // Read while the drive is still mounted, since the mark goes away with it. The mounted Drive
    // above has no mark in its last field; the remembered one below must carry it.
    const std::optional<QString> mark = DriveIdentity::read(mountPoint);
    EXPECT_TRUE(mark) << "the chosen drive was not marked";

    drive.unmount();
    EXPECT_EQ(volumes.drive(mountPoint + "/Jobs/a.jpg"), (Drive{mountPoint, false, std::nullopt, std::nullopt, mark}));
    EXPECT_TRUE(QFileInfo(mountPoint).isDir()) << "the empty mount point is left behind";

    // This is a new, empty tmpfs without the mark, and the path still counts as mounted.
    CardMount again(mountPoint);
    ASSERT_TRUE(again.isMounted());
    EXPECT_TRUE(volumes.drive(mountPoint + "/Jobs/a.jpg").mounted);
}

TEST(Volumes, AnswersFromTheLiveTable)
{
    Volumes volumes;
    QTemporaryDir dir;
    EXPECT_TRUE(volumes.isMountPoint("/"));
    EXPECT_FALSE(volumes.isMountPoint(dir.path()));
    // Neither the file nor the folders above it exist yet, so the answer has to come from the part
    // of the path that does.
    EXPECT_EQ(volumes.mountPoint(dir.filePath("not/yet/made.jpg")), QStorageInfo(dir.path()).rootPath());

    // The word struct is needed, because a function has the same name.
    struct statvfs info;
    ASSERT_EQ(::statvfs(QFile::encodeName(dir.path()).constData(), &info), 0);
    const std::optional<qint64> free = Volumes::freeSpace(dir.path());
    ASSERT_TRUE(free.has_value());
    // The count is of bytes open to ordinary users: available blocks times the fragment size.
    // Other processes may write between the two readings, hence the 64 MiB of leeway.
    EXPECT_NEAR(double(*free), double(info.f_bavail) * info.f_frsize, 64.0 * 1024 * 1024);
    EXPECT_EQ(Volumes::freeSpace(dir.filePath("missing")), std::nullopt);
}

TEST(Volumes, SeesRealMountsAndUnmountsAtOnceAndSignalsThem)
{
    // Made on a worker thread, as Volumes::shared() may be: it still watches from the main
    // thread.
    std::unique_ptr<Volumes> made;
    std::thread([&] { made = std::make_unique<Volumes>(); }).join();
    Volumes &volumes = *made;
    // A QObject gets its events in the thread it lives in. Had it stayed with the worker, which
    // has ended, nothing would deliver them.
    EXPECT_EQ(volumes.thread(), QCoreApplication::instance()->thread());
    QTemporaryDir dir;
    // The table has it as My\040Card, which must be turned back before the paths can match.
    const QString folder = dir.filePath("My Card"); // the kernel escapes the space
    // Both spies listen before the mount is made, or its signal could be missed.
    QSignalSpy mounted(&volumes, &Volumes::mounted);
    QSignalSpy unmounted(&volumes, &Volumes::unmounted);
    // Other tests running at the same time mount and unmount too: count only this folder.
    const auto signalsFor = [&](const QSignalSpy &spy) {
        return std::count_if(spy.cbegin(), spy.cend(), [&](const QList<QVariant> &arguments) {
            return arguments.at(0).toString() == folder;
        });
    };
    CardMount tmpfs(folder);
    if (!tmpfs.isMounted())
        GTEST_SKIP() << "this machine does not allow mounting a tmpfs";

    // Asked right after the mount without waiting; only the signals further down are given time.
    EXPECT_TRUE(volumes.isMountPoint(folder));
    EXPECT_TRUE(volumes.isMounted(folder + "/"));
    EXPECT_EQ(volumes.mountPoint(folder + "/DCIM/IMG_0001.JPG"), folder);
    const std::optional<qint64> free = Volumes::freeSpace(folder);
    ASSERT_TRUE(free.has_value());
    // The tmpfs was made with size=1m, so a larger figure would be that of the disk beneath it.
    EXPECT_LE(*free, 1024 * 1024);
    ASSERT_TRUE(Wait::until([&] { return signalsFor(mounted) == 1; }));

    tmpfs.unmount();
    EXPECT_FALSE(volumes.isMountPoint(folder));
    // The folder is an ordinary one again, held by whatever holds the temporary folder.
    EXPECT_EQ(volumes.mountPoint(folder), QStorageInfo(dir.path()).rootPath());
    ASSERT_TRUE(Wait::until([&] { return signalsFor(unmounted) == 1; }));
    // Neither the unmount nor the questions in between may announce the mount a second time.
    EXPECT_EQ(signalsFor(mounted), 1);
}

TEST(Volumes, BindMountCountsAsAMountPoint)
{
    Volumes volumes;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("photos/2024");
    QDir(dir.path()).mkpath("view");
    const QByteArray target = QFile::encodeName(dir.filePath("view"));
    if (::mount(QFile::encodeName(dir.filePath("photos/2024")).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "this machine does not allow bind mounts";
    // A bind mount shares its device number with the file system it came from, so comparing the
    // device numbers of a folder and its parent would miss it.
    EXPECT_TRUE(volumes.isMountPoint(dir.filePath("view")));
    EXPECT_EQ(volumes.mountPoint(dir.filePath("view/a.jpg")), dir.filePath("view"));
    const QList<MountTable::Entry> mounts = volumes.mounts();
    const auto bind = std::find_if(mounts.cbegin(), mounts.cend(),
                                   [&](const MountTable::Entry &e) { return e.mountPoint == dir.filePath("view"); });
    ASSERT_NE(bind, mounts.cend());
    // An entry's root is the folder inside the file system that is shown at the mount point. What
    // comes before photos/2024 depends on where the temporary folder lies.
    EXPECT_TRUE(bind->root.endsWith("/photos/2024"));
    ::umount2(target.constData(), MNT_DETACH);
}

TEST(Volumes, FakeTableLetsATestPlugAndUnplugDrives)
{
    Volumes volumes;
    // Nothing needs to exist at this path, as the table is made up.
    const QString card = QStringLiteral("/media/someone/CARD");
    QSignalSpy mounted(&volumes, &Volumes::mounted);
    QSignalSpy unmounted(&volumes, &Volumes::unmounted);

    volumes.setFakeMounts({fakeMount("/", QStringLiteral("vfat")), fakeMount(card, QStringLiteral("vfat"))});
    EXPECT_TRUE(volumes.isMounted(card));
    EXPECT_EQ(volumes.mountPoint(card + "/DCIM/100/IMG_0001.JPG"), card);
    EXPECT_EQ(volumes.mounts().size(), 2);

    // Leaving the card out of the next table is what unplugs it.
    volumes.setFakeMounts({fakeMount("/", QStringLiteral("vfat"))});
    EXPECT_FALSE(volumes.isMounted(card));
    EXPECT_EQ(volumes.mountPoint(card + "/DCIM"), "/");

    // The real table has mount points the fake one lacked, and none at the card.
    volumes.useRealMounts();
    EXPECT_FALSE(volumes.isMounted(card));
    EXPECT_TRUE(volumes.isMountPoint("/proc"));

    // The root was in the real table already, so the card is the first to be announced. Later
    // switches may announce others, which is why the count is only a lower limit.
    ASSERT_GE(mounted.count(), 1);
    EXPECT_EQ(mounted.at(0).at(0).toString(), card);
    // Going from one table to another can report other mount points as gone, so the card is looked
    // for anywhere in the list.
    EXPECT_TRUE(std::any_of(unmounted.cbegin(), unmounted.cend(), [&](const QList<QVariant> &args) {
        return args.at(0).toString() == card;
    }));
}
