#include "Platform/Files/FileEvents.h"
#include "tests/support/TmpfsMount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gathers the touched paths of every batch until `wanted` is among them.
class Reports
{
public:
    explicit Reports(FileEvents &events)
        : m_spy(&events, &FileEvents::changed)
    {
    }
    QSet<QString> paths()
    {
        QSet<QString> all;
        for (const auto &batch : m_spy)
            for (const QString &path : batch.at(0).toStringList())
                all.insert(path);
        return all;
    }
    bool waitFor(const QString &wanted)
    {
        for (int round = 0; round < 100 && !paths().contains(wanted); ++round)
            m_spy.wait(100);
        return paths().contains(wanted);
    }

private:
    QSignalSpy m_spy;
};

TEST(FileEvents, ReportsFilesCreatedInAWatchedFolder)
{
    QTemporaryDir root;
    FileEvents events(FileEvents::Scope::Contents);
    events.watch({root.path()}, false);
    EXPECT_FALSE(events.msSinceNewestEvent());
    Reports reports(events);
    writeFile(root.filePath("IMG_0001.CR3"));
    EXPECT_TRUE(reports.waitFor(root.filePath("IMG_0001.CR3")));
    // A burst's settling time counts from this event, not from the batch's delivery.
    EXPECT_TRUE(events.msSinceNewestEvent());
}

// Files that appear in a new folder before its watch is in place are still reported: the
// folder is listed as its watch is added.
TEST(FileEvents, RecursiveWatchFollowsNewFolders)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("old/deep");
    FileEvents events(FileEvents::Scope::Contents);
    events.watch({root.path()}, true);
    Reports reports(events);

    writeFile(root.filePath("old/deep/a.jpg"));
    EXPECT_TRUE(reports.waitFor(root.filePath("old/deep/a.jpg")));

    QDir(root.path()).mkpath("new/inner");
    writeFile(root.filePath("new/inner/b.jpg"));
    EXPECT_TRUE(reports.waitFor(root.filePath("new/inner/b.jpg")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.watchedFolders().contains(root.filePath("new/inner")); }, 10000));

    writeFile(root.filePath("new/inner/c.jpg"));
    EXPECT_TRUE(reports.waitFor(root.filePath("new/inner/c.jpg")));
}

TEST(FileEvents, MovedAwayFolderIsNoLongerWatched)
{
    QTemporaryDir root, elsewhere;
    QDir(root.path()).mkpath("sub");
    FileEvents events(FileEvents::Scope::Contents);
    events.watch({root.path()}, true);
    Reports reports(events);
    ASSERT_TRUE(QDir().rename(root.filePath("sub"), elsewhere.filePath("sub")));
    EXPECT_TRUE(reports.waitFor(root.filePath("sub")));
    EXPECT_FALSE(events.watchedFolders().contains(root.filePath("sub")));
}

// A file changed in a sub-folder is outside a flat watch; a marker file written after it
// proves the kernel's queue was read past that change.
TEST(FileEvents, FlatWatchIgnoresSubFolders)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("sub");
    FileEvents events(FileEvents::Scope::Contents);
    events.watch({root.path()}, false);
    Reports reports(events);
    writeFile(root.filePath("sub/a.jpg"));
    writeFile(root.filePath("marker"));
    ASSERT_TRUE(reports.waitFor(root.filePath("marker")));
    EXPECT_FALSE(reports.paths().contains(root.filePath("sub/a.jpg")));
}

TEST(FileEvents, EntriesScopeIgnoresWritesInPlace)
{
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"));
    FileEvents events(FileEvents::Scope::Entries);
    events.watch({root.path()}, false);
    Reports reports(events);
    writeFile(root.filePath("a.jpg"), "changed");
    QDir(root.path()).mkdir("marker");
    ASSERT_TRUE(reports.waitFor(root.filePath("marker")));
    EXPECT_FALSE(reports.paths().contains(root.filePath("a.jpg")));
}

// A caller that must know every change made so far gets it at once, without the event
// loop turning and whatever the latency.
TEST(FileEvents, CatchingUpEmitsWhatIsQueuedAtOnce)
{
    QTemporaryDir root;
    FileEvents events(FileEvents::Scope::Contents);
    events.setLatency(60000);
    events.watch({root.path()}, false);
    QSignalSpy spy(&events, &FileEvents::changed);
    writeFile(root.filePath("a.jpg"));
    events.catchUp();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList{root.filePath("a.jpg")});
    events.catchUp();
    EXPECT_EQ(spy.count(), 1);
}

TEST(FileEvents, DeletedFolderIsReportedGoneAndDropsOut)
{
    QTemporaryDir root;
    const QString folder = root.filePath("shoot");
    QDir().mkpath(folder);
    FileEvents events(FileEvents::Scope::Entries);
    events.watch({folder}, false);
    ASSERT_EQ(events.folders(), QStringList{folder});
    QSignalSpy gone(&events, &FileEvents::folderGone);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(gone.wait(10000));
    EXPECT_EQ(gone.at(0).at(0).toString(), folder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.folders().isEmpty(); }, 10000));
}

TEST(FileEvents, NamesThatAreNotUtf8AreNotReported)
{
    QTemporaryDir root;
    FileEvents events(FileEvents::Scope::Contents);
    events.watch({root.path()}, false);
    Reports reports(events);
    const QByteArray badName = QFile::encodeName(root.path()) + "/bad\xff.jpg";
    const int fd = ::open(badName.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    writeFile(root.filePath("marker"));
    ASSERT_TRUE(reports.waitFor(root.filePath("marker")));
    EXPECT_EQ(reports.paths(), QSet<QString>{root.filePath("marker")});
    ::unlink(badName.constData()); // QTemporaryDir could not name it to remove it
}

TEST(FileEvents, WatchingReplacesTheSetAndKeepsWhatStays)
{
    QTemporaryDir a, b;
    FileEvents events(FileEvents::Scope::Entries);
    events.watch({a.path(), b.path()}, false);
    events.watch({b.path()}, false);
    EXPECT_EQ(events.folders(), QStringList{b.path()});
    Reports reports(events);
    writeFile(a.filePath("gone.jpg"));
    writeFile(b.filePath("kept.jpg"));
    ASSERT_TRUE(reports.waitFor(b.filePath("kept.jpg")));
    EXPECT_FALSE(reports.paths().contains(a.filePath("gone.jpg")));
    events.stop();
    EXPECT_TRUE(events.watchedFolders().isEmpty());
}

// A watch never holds a drive: the file system unmounts without being forced, and the
// folders on it drop out.
TEST(FileEvents, WatchedDriveStillUnmounts)
{
    TmpfsMount drive(1 << 20);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    QDir(drive.path()).mkpath("DCIM/100");
    FileEvents events(FileEvents::Scope::Contents);
    events.watch({drive.path() + "/DCIM"}, true);
    ASSERT_EQ(events.watchedFolders().size(), 2);
    ASSERT_EQ(::umount2(QFile::encodeName(drive.path()).constData(), 0), 0) << std::strerror(errno);
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.watchedFolders().isEmpty(); }, 10000));
}

// Asked again once the drive is back, the folder is watched anew, even when the kernel's
// word that the old watch went with the unmount has not been read yet.
TEST(FileEvents, FolderOfADriveMountedAgainIsWatchedAgain)
{
    TmpfsMount drive(1 << 20);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    const QString folder = drive.path() + "/DCIM";
    QDir().mkpath(folder);
    FileEvents events(FileEvents::Scope::Contents);
    events.watch({folder}, true);
    const QByteArray mountPoint = QFile::encodeName(drive.path());
    ASSERT_EQ(::umount2(mountPoint.constData(), 0), 0) << std::strerror(errno);
    ASSERT_EQ(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1048576"), 0) << std::strerror(errno);
    QDir().mkpath(folder);
    events.watch({folder}, true);
    Reports reports(events);
    writeFile(folder + "/IMG_1.JPG");
    EXPECT_TRUE(reports.waitFor(folder + "/IMG_1.JPG"));
}

} // namespace

namespace {

// The kernel's watch limit counts per user namespace, so the test runs itself again in a
// namespace of its own where the limit is three watches, leaving the machine's alone.
constexpr char limitedRun[] = "KORVELO_INOTIFY_LIMITED";

TEST(FileEvents, FoldersPastTheWatchLimitStayUnwatched)
{
    if (!qEnvironmentVariableIsSet(limitedRun)) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(limitedRun, "1");
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start("unshare", {"-U", "-r", "sh", "-c",
                              "echo 3 > /proc/sys/user/max_inotify_watches && exec \"$0\" --gtest_filter=\"$1\"",
                              QCoreApplication::applicationFilePath(), "FileEvents.FoldersPastTheWatchLimitStayUnwatched"});
        ASSERT_TRUE(run.waitForFinished(60000));
        const QByteArray output = run.readAll();
        if (run.exitCode() != 0 && !output.contains("[ RUN      ]"))
            GTEST_SKIP() << "no user namespace with its own inotify limit here: " << output.toStdString();
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        return;
    }
    QTemporaryDir root;
    for (const char *folder : {"a", "b", "c", "d"})
        QDir(root.path()).mkpath(QStringLiteral("shoot/") + folder);
    FileEvents events(FileEvents::Scope::Contents);
    QSignalSpy unwatched(&events, &FileEvents::unwatched);
    events.watch({root.filePath("shoot")}, true);
    EXPECT_EQ(events.watchedFolders().size(), 3);
    EXPECT_EQ(unwatched.size(), 2);
    // What is watched still reports.
    Reports reports(events);
    const QString watchedFolder = events.watchedFolders().constLast();
    writeFile(watchedFolder + "/a.jpg");
    EXPECT_TRUE(reports.waitFor(watchedFolder + "/a.jpg"));
}

} // namespace
