/*
 * Points a drive card at a folder on a real tmpfs mount, then at the root folder, and checks the
 * name, folder trail and free space it shows.
 */
#include "Korvelo/IngestWindow/Drives/DriveCard.h"
#include "Korvelo/IngestWindow/Drives/FreeSpaceLabel.h"

#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(DriveCard, NamesTheDriveTheLastTwoFoldersAndTheFreeSpace)
{
    TmpfsMount drive(64 * 1024 * 1024);
    ASSERT_TRUE(drive.isMounted()) << drive.reason().toStdString();
    const QString gala = drive.filePath("Jobs/Gala");
    ASSERT_TRUE(QDir().mkpath(gala));

    DriveCard card("Copies to", gala);
    card.show();
    EXPECT_EQ(card.driveName(), QDir(drive.path()).dirName()) << "a drive without a label goes by its mount point";
    EXPECT_EQ(card.foldersText(), "Jobs \u203A Gala");
    // 64 MiB is 67,108,864 bytes, shown in decimal megabytes. The label fills in later, hence the
    // wait.
    EXPECT_TRUE(Wait::until([&] { return card.freeSpace()->text() == "67.1 MB free"; }));

    card.setFolder(QDir::rootPath());
    EXPECT_EQ(card.foldersText(), "");
    EXPECT_EQ(card.freeSpace()->folder(), QDir::rootPath()) << "a new folder is measured at once";
}
