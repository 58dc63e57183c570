#include "Korvelo/Navigator/FolderRoots.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "tests/support/FakeMount.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FolderRoots, RemovableDrivesAreTheDesktopsMountsInTableOrder)
{
    const QList<MountTable::Entry> mounts = {
        fakeMount("/", "ext4"),
        fakeMount("/boot", "ext4"),
        fakeMount("/run/media/ana/CARD_B", "exfat"),
        fakeMount("/proc", "proc"),
        fakeMount("/media/ana/CARD_A", "vfat"),
        fakeMount("/run/media/ana/CARD_B", "exfat"),
    };
    EXPECT_EQ(FolderRoots::removableDrives(mounts),
              QStringList({"/run/media/ana/CARD_B", "/media/ana/CARD_A"}));
}

TEST(FolderRoots, SystemDiskThenDrivesThenHomePlacesKeepingNodes)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("Pictures");
    const FolderRoots::Places places{"Studio Disk", {"/media/ana/CARD_A"}, {home.filePath("Pictures")}};
    const auto roots = FolderRoots::findRoots({}, places);
    ASSERT_EQ(roots.size(), 3);
    EXPECT_EQ(roots[0]->path(), "/");
    EXPECT_EQ(roots[0]->name(), "Studio Disk");
    EXPECT_EQ(roots[1]->name(), "CARD_A");
    EXPECT_EQ(roots[2]->name(), "Pictures");
    for (const auto &root : roots)
        EXPECT_TRUE(root->isVolume());

    const auto again = FolderRoots::findRoots(roots, {"Studio Disk", {}, {home.filePath("Pictures")}});
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0], roots[0]);
    EXPECT_EQ(again[1], roots[2]);
}

TEST(FolderRoots, DriveOnATmpfsListsItsFolders)
{
    TmpfsMount drive(1 << 20);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    QDir(drive.path()).mkpath("DCIM/100CANON");
    QDir(drive.path()).mkpath("MISC");
    NavigatorModel model(FolderRoots::findRoots({}, {"Disk", {drive.path()}, {}}));
    const QModelIndex card = model.index(1, 0);
    EXPECT_EQ(model.data(card).toString(), QDir(drive.path()).dirName());
    ASSERT_EQ(model.rowCount(card), 2);
    EXPECT_EQ(model.data(model.index(0, 0, card)).toString(), "DCIM");
    EXPECT_EQ(model.data(model.index(1, 0, card)).toString(), "MISC");
}

} // namespace
