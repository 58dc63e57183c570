/*
 * Checks how a folder is put into words, as its drive and its own name, and how a folder row shows
 * that. Faked mounts make a plain temporary folder count as a drive, so no real one is needed.
 */
#include "Korvelo/Common/Controls/FolderRow.h"
#include "Korvelo/Common/Text/PlaceText.h"

#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

class PlaceTexts : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        work = QDir(m_folder.path()).filePath("Work SSD");
        ASSERT_TRUE(QDir().mkpath(work + "/Jobs"));
        // Paths under work belong to the "Work SSD" drive, and others fall to the root mount,
        // shown as "Computer".
        Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(work, "ext4")});
    }

    // The volumes are shared by the whole program, so the fakes must not outlast the test.
    void TearDown() override { Volumes::shared().useRealMounts(); }

    QTemporaryDir m_folder;
    QString work;
};

TEST_F(PlaceTexts, NameTheDriveThenTheFolder)
{
    EXPECT_EQ(placeText("/"), "Computer");
    EXPECT_EQ(placeText(work), "Work SSD") << "a drive's top folder is the drive alone";
    EXPECT_EQ(placeText(work + "/Jobs"), "Work SSD \u203A Jobs");
    EXPECT_EQ(placeText(work + "/Jobs/Gala"), "Work SSD \u203A Gala") << "a folder not made yet";
    // Folders in between are left out: however deep the temporary folder lies, just its last name
    // follows the drive.
    EXPECT_EQ(placeText(m_folder.path()), "Computer \u203A " + QDir(m_folder.path()).dirName());
}

TEST_F(PlaceTexts, FolderRowShowsThePlaceOrNotSetAndLeavesChoosingToItsHost)
{
    int chosen = 0;
    FolderRow row("Backup folder", [&] { ++chosen; });
    auto *place = row.findChild<QLabel *>();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(row.placeShown(), "Not set");
    EXPECT_TRUE(row.chooseButton()->isEnabled());
    EXPECT_EQ(row.chooseButton()->text(), "Choose\u2026");

    QTest::mouseClick(row.chooseButton(), Qt::LeftButton);
    // The click does no more than call the host back; the row shows a new place once the host
    // calls setFolder, as below.
    EXPECT_EQ(chosen, 1);

    row.setFolder(work + "/Jobs");
    EXPECT_EQ(row.placeShown(), "Work SSD \u203A Jobs");
    bool tooltipShown = false;
    for (QLabel *label : row.findChildren<QLabel *>())
        tooltipShown |= label->toolTip() == work + "/Jobs";
    EXPECT_TRUE(tooltipShown) << "the full path is the place's tooltip";
}
