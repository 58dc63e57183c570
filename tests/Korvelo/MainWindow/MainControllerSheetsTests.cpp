/*
 * Drives a MainController through its sheet tabs and checks what a user would notice: which tabs
 * exist and which is current, the window title, the banner, the review bar, and the order and
 * selection of photos. A test lays out folders first, mostly with raw(), then opens them through
 * open(), and reads the outcome back from sheetTabs(), views(), windowMessages() or shown(). Tab
 * positions count from 0 in opening order, so the expected indexes depend on the order of the
 * open() calls. Ratings arrive after a sheet opens, so tests that sort by them or change them wait
 * for metadataArrived() first.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Selects/SelectsHost.h"
#include "Korvelo/Selects/SelectsReview.h"
#include "Korvelo/SheetChrome/ReviewBar.h"
#include "Korvelo/SheetChrome/SheetTabBar.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>

namespace {

// Sheets opened through the controller's one road, on real folders of RAW files with
// sidecars; no question is asked (ask off), so every sheet is one by one.
class MainControllerSheets : public LibraryTest
{
protected:
    // Settings and the custom sorts are reached through static calls and so outlive the fixture;
    // whatever a test left there would leak into the next one. The controller is still alive here,
    // because gtest destroys the fixture object only after TearDown.
    void TearDown() override
    {
        for (const char *key : {"cullMode", "cullModeDefault", "lastFolder", "customSorts"})
            Defaults::standard().remove(key);
        CustomSort::setAll({});
        LibraryTest::TearDown();
    }

    // Makes a folder with no photo in it, including missing parents; a folder that already exists
    // is fine, so repeated calls return the same path.
    QString subfolder(const QString &name)
    {
        QDir().mkpath(folder() + "/" + name);
        return folder() + "/" + name;
    }

    // Hides the open() inherited from LibraryTest, so sheets here always go through the
    // controller. With newTab false the sheet replaces the one in the current tab; with newTab
    // true it gets its own tab, unless a matching tab exists or an untitled one can be taken over.
    void open(const QString &path, bool newTab = false, bool recursive = false)
    {
        controller.sheetTabs().open({path}, false, newTab, recursive, false);
    }

    // Needs an open sheet: an untitled tab has no library, and this dereferences without checking.
    // Call it again after a rescan instead of keeping the reference.
    const Library &shown() const { return *controller.library(); }

    // Waits for the shown sheet's culling fields.
    bool metadataArrived() const
    {
        // Asks the controller for its library on each poll, so the wait follows the sheet shown at
        // that moment, even after a rescan.
        return Wait::until([this] { return controller.library()->isMetadataReady(); });
    }

    MainController controller;
};

// The only photo lies two levels down, so an open without the recursive flag still turns recursive
// and finds it. Once B lies at the top level, the same call stays there and leaves A out.
TEST_F(MainControllerSheets, SubfoldersAreReadOnlyWhenTheTopLevelHoldsNoPhoto)
{
    raw("inside/deeper/A");
    open(folder());
    EXPECT_TRUE(shown().isRecursive());
    EXPECT_EQ(shownNames(shown()), QStringList{"A.CR3"});

    raw("B");
    // Closes down to an untitled tab, so that the second open has to decide about subfolders anew
    // instead of returning to a tab that already shows this folder.
    controller.sheetTabs().closeOtherTabs(std::nullopt);
    controller.sheetTabs().closeTab(0);
    open(folder());
    EXPECT_FALSE(shown().isRecursive());
    EXPECT_EQ(shownNames(shown()), QStringList{"B.CR3"});
}

// A tab is matched by its folders together with the subfolder choice. Asking for day1 again goes
// back to tab 0 even with newTab set, while day1 with subfolders counts as a different sheet and
// becomes the third tab.
TEST_F(MainControllerSheets, TheSameFoldersReuseTheirTabUnlessTheSubfolderChoiceDiffers)
{
    raw("day1/A");
    raw("day2/B");
    open(folder() + "/day1");
    open(folder() + "/day2", true);
    ASSERT_EQ(controller.sheetTabs().tabs().size(), 2);
    open(folder() + "/day1", true);
    EXPECT_EQ(controller.sheetTabs().tabs().size(), 2);
    EXPECT_EQ(controller.sheetTabs().currentTab(), 0);
    open(folder() + "/day1", true, true);
    EXPECT_EQ(controller.sheetTabs().tabs().size(), 3);
    EXPECT_EQ(controller.views().tabBar->titles(),
              (QStringList{"day1", "day2", "day1 + subfolders"}));
}

// A folder named DCIM gets the wording for a card, any other its own name. Both opens leave newTab
// false, so the second replaces the first and one tab remains.
TEST_F(MainControllerSheets, EmptySheetsOpenAndSayWhy)
{
    open(subfolder("Nothing"));
    EXPECT_EQ(controller.windowMessages().banner().text, "  No photos in Nothing.");
    open(subfolder("DCIM"));
    EXPECT_EQ(controller.windowMessages().banner().text, "  No photos on this card (DCIM).");
    EXPECT_EQ(controller.sheetTabs().tabs().size(), 1);
}

TEST_F(MainControllerSheets, ClosingTabsKeepsTheRightOneCurrentAndLeavesAnUntitledTab)
{
    for (const char *day : {"d1/A", "d2/A", "d3/A"}) {
        raw(day);
        // Keeps the part before the first slash: "d1/A" opens folder d1.
        open(folder() + "/" + QString(day).section('/', 0, 0), true);
    }
    // With d2 current at index 1, closing d1 on its left moves d2 to index 0; the current index
    // must drop with it, or d3 would be shown. Closing the last tab then leaves one without a
    // library.
    controller.sheetTabs().selectTab(1);
    controller.sheetTabs().closeTab(0);
    EXPECT_EQ(controller.sheetTabs().currentTab(), 0);
    EXPECT_EQ(QFileInfo(shown().folders().first()).fileName(), "d2");
    controller.sheetTabs().closeTab(1);
    controller.sheetTabs().closeTab(0);
    ASSERT_EQ(controller.sheetTabs().tabs().size(), 1);
    EXPECT_FALSE(controller.library());
    EXPECT_EQ(controller.window()->windowTitle(), "Open Folder");
    EXPECT_EQ(controller.views().tabBar->titles(), QStringList{"Open Folder"});
}

// A custom-sorted sheet read again keeps its order: the new sheet's photos are read for
// the sort, not the old sheet's (which would give every photo the same empty key).
TEST_F(MainControllerSheets, ACustomOrderSurvivesARescan)
{
    // The ratings 4, 1 and 2 give the order B, C, A, which differs from the order by name, so a
    // lost custom sort shows up at once.
    raw("A", {.rating = 4});
    raw("B", {.rating = 1});
    raw("C", {.rating = 2});
    CustomSort byRating;
    byRating.name = "By rating";
    byRating.primary = "{rating}";
    CustomSort::setAll({byRating});
    open(folder());
    ASSERT_TRUE(metadataArrived());
    // The context and the sort's name go in before setSort, because the order is checked right
    // after it without another wait. The name has to match the one registered through setAll.
    controller.library()->setContextFor(SheetTargets::contextFor(controller.library()));
    controller.library()->setCustomName("By rating");
    controller.library()->setSort(SortMethod::custom);
    ASSERT_EQ(shownNames(shown()), (QStringList{"B.CR3", "C.CR3", "A.CR3"}));

    controller.sheetTabs().rescan(std::nullopt);
    ASSERT_TRUE(metadataArrived());
    controller.library()->setReversed(false); // sorts again once the ratings are in
    EXPECT_EQ(shownNames(shown()), (QStringList{"B.CR3", "C.CR3", "A.CR3"}));
}

TEST_F(MainControllerSheets, AReviewGoesOnAcrossARescanAndEndsWithAnotherTab)
{
    raw("day1/A");
    raw("day2/B");
    open(folder() + "/day1");
    open(folder() + "/day2", true);
    // The SelectsReview is a temporary, gone after this statement; the review lives on in the
    // selects host, which is what the rescan must preserve.
    SelectsReview(controller.selectsHost()).showOnly({0}, QStringLiteral("Reviewing"));
    ASSERT_TRUE(controller.selectsHost().reviewSaved());
    // Gives the host a check that accepts every photo, so that there is one to clear when the tab
    // changes.
    controller.selectsHost().setReviewCheck(ReviewCheck{{}, [](const Photo &) { return true; }});
    controller.sheetTabs().rescan(std::nullopt);
    EXPECT_TRUE(controller.selectsHost().reviewSaved());
    EXPECT_FALSE(controller.views().reviewBar->isHidden());
    controller.sheetTabs().selectTab(0);
    EXPECT_FALSE(controller.selectsHost().reviewSaved());
    EXPECT_FALSE(controller.selectsHost().reviewCheck());
    EXPECT_TRUE(controller.views().reviewBar->isHidden());
}

// Photos A, B and C sit at 0, 1 and 2. With 0 and 2 selected and C's file gone, the rescan must
// leave just 0 selected, since index 2 no longer exists.
TEST_F(MainControllerSheets, RescanKeepsTheSelectionByFileAndDropsVanishedPhotos)
{
    raw("A");
    raw("B");
    raw("C");
    open(folder());
    controller.grid()->setSelection({0, 2});
    QFile::remove(folder() + "/C.CR3");
    controller.sheetTabs().rescan(std::nullopt);
    EXPECT_EQ(controller.grid()->selectedItems(), QList<int>{0});
    EXPECT_EQ(shownNames(shown()), (QStringList{"A.CR3", "B.CR3"}));
}

// A sheet in a project with a backup folder queues each written sidecar's copy at the same
// place under the backup folder; a sheet outside any project queues nothing.
TEST_F(MainControllerSheets, WrittenSidecarsOfAProjectSheetAreQueuedForItsBackup)
{
    Project project;
    project.name = "Gala";
    project.folder = subfolder("Gala");
    project.backupPath = subfolder("Backup");
    project.save();
    Project::forgetLookups();
    const auto queue = BackupQueue::create(folder() + "/Pending backups.txt");
    // Holding comes before the first sidecar is written; otherwise the job could be finished and
    // gone before hasJob looks for it.
    queue->hold(); // nothing is copied: the test looks at what waits
    BackupQueue::setShared(queue);
    raw("Gala/RAW/A");
    raw("Loose/B");

    for (const QString &sheet : {folder() + "/Gala/RAW", folder() + "/Loose"}) {
        open(sheet);
        ASSERT_TRUE(metadataArrived());
        controller.library()->update(QList<int>{0}, [](Photo &photo) { photo.setRating(2); });
        // Sidecars are written in the background, and a copy is queued for a written one, so the
        // queue can be judged only after this. It also finishes the first sheet's writes before
        // the next open replaces it.
        controller.library()->waitForWrites();
    }
    // The path below the project folder is kept: Gala/RAW/A.xmp maps to Backup/RAW/A.xmp.
    EXPECT_TRUE(queue->hasJob(folder() + "/Backup/RAW/A.xmp"));
    const QByteArray journal = TestFiles::contents(folder() + "/Pending backups.txt");
    EXPECT_TRUE(journal.contains("A.xmp"));
    EXPECT_FALSE(journal.contains("B.xmp"));
    queue->release();
    // The shared queue is static, so it is taken out again lest later tests add jobs to this one.
    BackupQueue::setShared(nullptr);
}

TEST_F(MainControllerSheets, ErrorsOfAnySheetReachTheBannerButOtherCallbacksOnlyOfTheShownOne)
{
    raw("day1/A");
    raw("day2/B");
    open(folder() + "/day1");
    // Keeps hold of day1's library so its callbacks can be fired by hand while day2 is shown.
    const std::shared_ptr<Library> first = controller.library();
    open(folder() + "/day2", true);
    first->onError("Couldn't save A.CR3: disk full");
    EXPECT_EQ(controller.windowMessages().banner().text, "  Couldn't save A.CR3: disk full");
    EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(false, false));
    controller.grid()->setSelection({0});
    // Callbacks from the hidden sheet must leave the grid alone, since its selection now belongs
    // to day2.
    first->onBeforeReorder();
    first->onInfoReady();
    EXPECT_EQ(controller.grid()->selectedItems(), QList<int>{0});
}

// "Day 10" begins with "Day 1" but is not inside it, so comparing bare prefixes would mark it
// wrongly. "Day 2/Ceremony" lies inside the ingested "Day 2" and goes stale.
TEST_F(MainControllerSheets, AnIngestMarksTheTabsInsideOrAroundItsFoldersButNotASiblingWithALongerName)
{
    raw("Day 1/A");
    raw("Day 10/B");
    raw("Day 2/Ceremony/C");
    open(folder() + "/Day 1");
    open(folder() + "/Day 10", true);
    open(folder() + "/Day 2/Ceremony", true);
    controller.sheetTabs().selectTab(0);
    controller.sheetTabs().ingestFinished({folder() + "/Day 1", folder() + "/Day 2"});
    EXPECT_FALSE(controller.sheetTabs().tabs()[1]->stale);
    EXPECT_TRUE(controller.sheetTabs().tabs()[2]->stale);
}

TEST_F(MainControllerSheets, ASessionOfTheWrongShapeRestoresNothing)
{
    for (const QVariant &value : {QVariant("not a list"), QVariant(QVariantList{1, 2}), QVariant(QStringList{"", "\n"})}) {
        Defaults::standard().setValue("sessionTabs", value);
        EXPECT_FALSE(controller.sheetTabs().restoreSession());
    }
    // Unusable entries are dropped one by one: the missing folder goes, the "+sub " entry yields
    // the single tab, and a current tab that is no number doesn't stop the restore.
    Defaults::standard().setValue("sessionTabs", QStringList{folder() + "/missing", "+sub " + folder()});
    Defaults::standard().setValue("sessionCurrentTab", "three");
    EXPECT_TRUE(controller.sheetTabs().restoreSession());
    EXPECT_EQ(controller.sheetTabs().tabs().size(), 1);
    // TearDown doesn't remove these two keys, so the test does.
    Defaults::standard().remove("sessionTabs");
    Defaults::standard().remove("sessionCurrentTab");
}

TEST_F(MainControllerSheets, TheWindowNamesAOneFolderSheetsFolderAndWaitsForTheHomeScreen)
{
    raw("day1/A");
    raw("day2/B");
    open(folder() + "/day1");
    EXPECT_EQ(controller.window()->windowFilePath(), folder() + "/day1");
    controller.sheetTabs().open({folder() + "/day1", folder() + "/day2"}, false, false, false, false);
    EXPECT_EQ(controller.window()->windowTitle(), "day1 + day2");
    EXPECT_EQ(controller.window()->windowFilePath(), "");

    // A title set while the home screen is up is held back and reaches the window only on
    // hideHome().
    controller.showHome(new QWidget);
    controller.setWindowTitle("Later");
    EXPECT_EQ(controller.window()->windowTitle(), "Korvelo");
    controller.hideHome();
    EXPECT_EQ(controller.window()->windowTitle(), "Later");
    EXPECT_FALSE(controller.homeShown());
}

// Neither folder may fall back to its subfolders when its top level holds no photo, as other
// folders do; that would walk a whole disk or home.
TEST_F(MainControllerSheets, TheRootAndTheHomeFolderOpenTopLevelOnly)
{
    for (const QString &broad : {QStringLiteral("/"), QDir::homePath()}) {
        open(broad);
        EXPECT_FALSE(shown().isRecursive());
    }
    EXPECT_EQ(controller.sheetTabs().tabs().size(), 1);
}

TEST_F(MainControllerSheets, TheTabBarsCallbacksAndMenuActOnTheirTab)
{
    raw("day1/A");
    raw("day2/B");
    open(folder() + "/day1");
    controller.views().tabBar->onNew();
    ASSERT_EQ(controller.sheetTabs().tabs().size(), 2);
    EXPECT_TRUE(controller.sheetTabs().currentTabIsUntitled());
    open(folder() + "/day2", true); // takes over the untitled tab
    ASSERT_EQ(controller.sheetTabs().tabs().size(), 2);
    controller.views().tabBar->onSelect(0);
    EXPECT_EQ(controller.sheetTabs().currentTab(), 0);
    // Rescanning from the menu of a tab in the background also makes that tab current.
    controller.views().tabBar->onMenuAction(1, "Rescan");
    EXPECT_EQ(controller.sheetTabs().currentTab(), 1);
    controller.views().tabBar->onMenuAction(0, "Close Other Tabs");
    ASSERT_EQ(controller.sheetTabs().tabs().size(), 1);
    EXPECT_EQ(QFileInfo(shown().folders().first()).fileName(), "day1");
    controller.views().tabBar->onClose(0);
    EXPECT_TRUE(controller.sheetTabs().currentTabIsUntitled());
}

// The folder dialog keeps "Include subfolders" whatever its answer; a cancel opens nothing.
TEST_F(MainControllerSheets, ACancelledFolderDialogOpensNothingButKeepsTheSubfolderChoice)
{
    controller.sheetTabs().newTab();
    controller.views().tabBar->onReselect(0); // a click on the untitled tab asks for a folder
    // The dialog doesn't block: onReselect has returned while it is still open, so it can be found
    // among the window's children and answered from here.
    auto *dialog = controller.window()->findChild<QFileDialog *>();
    ASSERT_TRUE(dialog);
    auto *subfolders = dialog->findChild<QCheckBox *>();
    ASSERT_TRUE(subfolders);
    EXPECT_EQ(subfolders->text(), "Include subfolders");
    EXPECT_FALSE(subfolders->isChecked());
    subfolders->setChecked(true);
    dialog->reject();
    EXPECT_EQ(Defaults::standard().boolValue("openPickerSubfolders"), true);
    EXPECT_TRUE(controller.sheetTabs().currentTabIsUntitled());
    Defaults::standard().remove("openPickerSubfolders");
}

} // namespace
