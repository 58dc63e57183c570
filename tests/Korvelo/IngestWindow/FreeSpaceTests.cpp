/*
 * Measures free space on real tmpfs mounts of known size, first through FreeSpace::text(), which
 * answers directly, then through the label, which fills in later and is waited for. Unmounting
 * stands in for pulling the drive out.
 */
#include "Korvelo/IngestWindow/Drives/FreeSpace.h"
#include "Korvelo/IngestWindow/Drives/FreeSpaceLabel.h"

#include "Platform/Drives/Volumes.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

constexpr qint64 cardBytes = 64 * 1024 * 1024; // 67,108,864: "67.1 MB free"

} // namespace

TEST(FreeSpace, NamesTheFreeBytesOfTheDriveAndSaysWhenItIsUnplugged)
{
    TmpfsMount drive(cardBytes);
    ASSERT_TRUE(drive.isMounted()) << drive.reason().toStdString();
    const QString jobs = drive.filePath("Jobs");
    ASSERT_TRUE(QDir().mkpath(jobs));
    // Done while the drive is mounted: once it is gone, its path looks like any other folder on
    // the system disk.
    Volumes::shared().rememberDriveOf(jobs);

    EXPECT_EQ(FreeSpace::text(jobs), "67.1 MB free");
    EXPECT_EQ(FreeSpace::text(drive.filePath("Not made yet")), "67.1 MB free") << "one drive, one answer";

    ASSERT_TRUE(drive.unmount());
    EXPECT_EQ(FreeSpace::text(jobs), "not plugged in") << "at once, not after the kept answer ages";
    ASSERT_TRUE(drive.mountAgain());
    EXPECT_EQ(FreeSpace::text(jobs), "67.1 MB free");
}

TEST(FreeSpace, TheSystemDiskIsNeverUnplugged)
{
    const QString text = FreeSpace::text(QDir::rootPath());
    EXPECT_NE(text, "not plugged in");
    // The size of the system disk is unknown here, so only the form is checked; an empty answer is
    // accepted.
    EXPECT_TRUE(text.isEmpty() || text.endsWith(" free")) << text.toStdString();
}

TEST(FreeSpace, TheLineMeasuresOffTheMainThreadAndAgainWhenItsFolderChanges)
{
    TmpfsMount first(cardBytes);
    // Twice the size, 134,217,728 bytes, so the two drives' answers can't be mistaken for each
    // other.
    TmpfsMount second(2 * cardBytes);
    ASSERT_TRUE(first.isMounted() && second.isMounted()) << first.reason().toStdString();
    FreeSpaceLabel line;
    line.show();

    line.setFolder(first.path());
    ASSERT_TRUE(Wait::until([&] { return line.text() == "67.1 MB free"; }));
    line.setFolder(second.path());
    EXPECT_TRUE(line.text().isEmpty()) << "the old drive's answer goes with its folder";
    ASSERT_TRUE(Wait::until([&] { return line.text() == "134.2 MB free"; }));

    Volumes::shared().rememberDriveOf(second.path());
    ASSERT_TRUE(second.unmount());
    line.refresh();
    EXPECT_TRUE(Wait::until([&] { return line.text() == "not plugged in"; }));
}
