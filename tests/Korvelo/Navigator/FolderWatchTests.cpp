/*
 * Runs FolderWatch on real temporary directories and checks which folders its handler is told of
 * and which ones folders() still holds. Calls supplies the handler and gathers the reports; they
 * come through the event loop after the change, so the tests wait on the gathered list for up to
 * ten seconds. The drive test swaps the mount list instead of unplugging anything.
 */
#include "Korvelo/Navigator/FolderWatch.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The folders the handler was called with, gathered.
struct Calls {
    QStringList folders;
    FolderWatch::Handler handler()
    {
        // The lambda holds this Calls by pointer, so the object must stay in place for as long as
        // the watch can report to it.
        return [this](const QStringList &changed) {
            EXPECT_EQ(changed.size(), 1);
            folders += changed;
        };
    }
    bool waitFor(const QString &folder) const
    {
        return QTest::qWaitFor([&] { return folders.contains(folder); }, 10000);
    }
};

TEST(FolderWatch, SubfolderChangesReportTheirFolder)
{
    struct Case {
        const char *name;
        std::function<void(const QDir &)> change;
    };
    const Case cases[] = {
        {"created", [](const QDir &dir) { dir.mkdir("new"); }},
        {"deleted", [](const QDir &dir) { dir.rmdir("old"); }},
        {"renamed", [](const QDir &dir) { QDir().rename(dir.filePath("old"), dir.filePath("renamed")); }},
    };
    // A fresh root, watch and list for each row keep one change's report from satisfying the next
    // row's wait.
    for (const auto &row : cases) {
        QTemporaryDir root;
        const QString folder = root.filePath("shoot");
        // Made before the watch starts, so that its creation cannot be taken for the change under
        // test.
        QDir(folder).mkpath("old");
        FolderWatch watch;
        Calls calls;
        watch.watch({folder}, calls.handler());
        row.change(QDir(folder));
        EXPECT_TRUE(calls.waitFor(folder)) << row.name;
    }
}

TEST(FolderWatch, DeletedWatchedFolderReportsItselfAndItsParent)
{
    QTemporaryDir root;
    const QString parent = root.filePath("day");
    const QString child = parent + "/ceremony";
    QDir().mkpath(child);
    FolderWatch watch;
    Calls calls;
    watch.watch({parent, child}, calls.handler());
    ASSERT_TRUE(QDir().rmdir(child));
    EXPECT_TRUE(calls.waitFor(child));
    EXPECT_TRUE(calls.waitFor(parent));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.folders() == QStringList{parent}; }, 10000));
}

// A folder no longer wanted stops reporting; one still wanted reports to the new handler.
TEST(FolderWatch, WatchingAgainReplacesTheSetAndTheHandler)
{
    QTemporaryDir root;
    const QString kept = root.filePath("kept"), dropped = root.filePath("dropped");
    QDir().mkpath(kept);
    QDir().mkpath(dropped);
    FolderWatch watch;
    Calls first, second;
    watch.watch({kept, dropped}, first.handler());
    watch.watch({kept, root.filePath("missing")}, second.handler());
    EXPECT_EQ(watch.folders(), QStringList{kept});
    // The dropped folder changes first, so a watch left on it would have something to report by
    // the time the report for kept arrives.
    QDir(dropped).mkdir("x");
    QDir(kept).mkdir("x");
    ASSERT_TRUE(second.waitFor(kept));
    EXPECT_TRUE(first.folders.isEmpty());
    EXPECT_EQ(second.folders, QStringList{kept});
    watch.stop();
    EXPECT_TRUE(watch.folders().isEmpty());
}

TEST(FolderWatch, DropsTheWatchesOfADriveThatGoes)
{
    QTemporaryDir root;
    const QString card = root.filePath("card");
    QDir().mkpath(card + "/DCIM");
    const QString other = root.filePath("other");
    QDir().mkpath(other);
    Volumes volumes;
    // The card's mount point is a plain directory under root: card and DCIM lie on the vfat entry,
    // other on "/". Taking the entry away leaves the directories on disk, so the watches go
    // because of the mount list and not because of a deletion.
    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount(card, "vfat")});
    FolderWatch watch(&volumes);
    Calls calls;
    watch.watch({card, card + "/DCIM", other}, calls.handler());
    volumes.setFakeMounts({fakeMount("/", "ext4")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.folders() == QStringList{other}; }, 10000));
}

} // namespace
