/*
 * Checks which places become top-level rows of the navigator and in what order: the system disk,
 * then drives, then home places. The first tests feed in invented mounts and places; the last two
 * mount real tmpfs drives and are skipped where that isn't possible. Roots found earlier can be
 * passed back in, and places that remain must keep their node objects.
 */
#include "Korvelo/Navigator/FolderRoots.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FolderRoots, RemovableDrivesAreTheDesktopsMountsInTableOrder)
{
    // CARD_B is listed twice and must come out once, at its first position. The system's own
    // mounts are dropped.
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

    // The drive is gone this time. Pointer equality below shows that the surviving roots are the
    // same nodes, not equal copies, so whatever refers to them stays valid.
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
    // Row 0 is the system disk, so the single drive is row 1.
    const QModelIndex card = model.index(1, 0);
    EXPECT_EQ(model.data(card).toString(), QDir(drive.path()).dirName());
    // Direct subfolders make up the rows: DCIM counts once, and 100CANON inside it is not among
    // them.
    ASSERT_EQ(model.rowCount(card), 2);
    EXPECT_EQ(model.data(model.index(0, 0, card)).toString(), "DCIM");
    EXPECT_EQ(model.data(model.index(1, 0, card)).toString(), "MISC");
}

// A card mounted outside the desktop's media folders (here under the temporary folder, as
// under /srv) is a root of the navigator, as it is a source of the ingest; a drive that
// holds no card there is neither.
TEST(FolderRoots, EveryMountedCardIsShownWhereverItIsMounted)
{
    TmpfsMount card(1 << 20);
    TmpfsMount other(1 << 20);
    if (!card.isMounted() || !other.isMounted())
        GTEST_SKIP() << card.reason().toStdString() << other.reason().toStdString();
    QDir(card.path()).mkpath("DCIM/100CANON");
    QDir(other.path()).mkpath("Photos");
    // Links are resolved first, because the drive lists are compared as text and the temporary
    // folder's path may itself contain a link.
    const QString cardPoint = QDir(card.path()).canonicalPath();
    const QString otherPoint = QDir(other.path()).canonicalPath();

    // Reads the machine's real mounts, so other drives may be listed too; the checks ask about
    // these two alone.
    const QStringList shown = FolderRoots::current(Volumes::shared()).drives;
    EXPECT_TRUE(shown.contains(cardPoint)) << shown.join(' ').toStdString();
    EXPECT_FALSE(shown.contains(otherPoint));
    QStringList offered;
    for (const QString &drive : CardScanner::mountedDrives())
        if (CardScanner::isCard(drive))
            offered.append(drive);
    // The navigator and the ingest find cards by separate calls, and these two lines hold them to
    // the same answer for both mounts.
    EXPECT_EQ(offered.contains(cardPoint), shown.contains(cardPoint));
    EXPECT_EQ(offered.contains(otherPoint), shown.contains(otherPoint));
}

} // namespace
