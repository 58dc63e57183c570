/*
 * Changes folders on disk, or tells FolderChanges about added folders and a mounted drive, and
 * checks what the open tabs show afterwards. A change reaches the sheet in view as a new Library,
 * so several tests keep the old one to tell a replaced sheet from an untouched one; a tab whose
 * sheet has yet to catch up is marked stale. Updates and metadata arrive later, so the tests wait
 * for them before comparing. The time strip is covered too: when it shows, and how a click on it
 * filters the sheet.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/TimeStripControl.h"
#include "Korvelo/SheetChrome/TimeStrip.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Sheets on real folders whose files other programs change while the sheet shows.
class MainControllerFolderChanges : public LibraryTest
{
protected:
    void TearDown() override
    {
        // Settings outlive the controller, so a custom sort or a last folder left here could
        // change how a later test opens its sheets.
        for (const char *key : {"cullMode", "cullModeDefault", "lastFolder", "customSorts"})
            Defaults::standard().remove(key);
        LibraryTest::TearDown();
    }

    // Opens through the tabs, as the other tests of background and stale sheets need, and hides
    // the fixture's own open(), which just builds a library.
    void open(const QString &path, bool newTab = false) { controller.sheetTabs().open({path}, false, newTab, false, false); }

    QStringList shown() const { return shownNames(*controller.library()); }

    QStringList selectedNames() const
    {
        QStringList names;
        for (int photo : controller.sheetTargets().selectedPhotos())
            names.append(QFileInfo(controller.library()->photos().at(photo).url()).fileName());
        // Sorted by name, so the comparison does not depend on the order of the selection.
        names.sort();
        return names;
    }

    MainController controller;
};

TEST_F(MainControllerFolderChanges, FilesAnotherProgramDeletesAndAddsArriveInOneUpdateKeepingTheSelection)
{
    for (const char *stem : {"A", "B", "C"})
        raw(stem);
    open(folder());
    ASSERT_EQ(shown(), (QStringList{"A.CR3", "B.CR3", "C.CR3"}));
    controller.grid()->setSelection({1});
    ASSERT_EQ(selectedNames(), QStringList{"B.CR3"});
    // Holding the old sheet keeps its address from being used again, so a different pointer later
    // really means a new Library.
    const std::shared_ptr<Library> before = controller.library();
    // The spy must exist before the files change, or an early signal would be missed.
    QSignalSpy applied(&controller.folderChanges(), &FolderChanges::folderChangesApplied);

    // Another process removes one photo and brings two more in one burst.
    const QString script = QStringLiteral("rm A.CR3 A.xmp && printf raw > D.CR3 && printf raw > E.CR3");
    // The call returns when the shell has ended, and a failed command in the chain gives a nonzero
    // result, so the wait below starts with the files in place.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {"-c", "cd '" + folder() + "' && " + script}), 0);

    ASSERT_TRUE(Wait::until([&] { return shown() == QStringList{"B.CR3", "C.CR3", "D.CR3", "E.CR3"}; }));
    EXPECT_EQ(applied.size(), 1) << "one update for the burst";
    EXPECT_NE(controller.library(), before) << "patched into a new sheet";
    // B.CR3 moves from position 1 to position 0 when A.CR3 goes, so the selection has to follow
    // the photo and not its index.
    EXPECT_EQ(selectedNames(), QStringList{"B.CR3"});
}

TEST_F(MainControllerFolderChanges, ATabLeftInTheBackgroundCatchesUpWhenShown)
{
    raw("one/A");
    raw("one/B");
    raw("two/C");
    open(folder() + "/one");
    open(folder() + "/two", true);
    ASSERT_EQ(controller.sheetTabs().currentTab(), 1);

    // Tab 1 is in front here, so both changes hit the folder of a sheet that is not shown.
    ASSERT_TRUE(QFile::remove(folder() + "/one/A.CR3"));
    touch("one/F.CR3", "raw");
    controller.sheetTabs().selectTab(0);

    EXPECT_TRUE(Wait::until([&] { return shown() == QStringList{"B.CR3", "F.CR3"}; })) << shown().join(", ").toStdString();
}

TEST_F(MainControllerFolderChanges, ChangesWhileTheLoupeShowsWaitUntilTheGridReturns)
{
    raw("A");
    raw("B");
    open(folder());
    controller.previewWiring().showInLoupe(0, 0);
    ASSERT_EQ(controller.place().mode(), MainController::Mode::loupe);
    QSignalSpy applied(&controller.folderChanges(), &FolderChanges::folderChangesApplied);

    ASSERT_TRUE(QFile::remove(folder() + "/B.CR3"));
    ASSERT_TRUE(Wait::until([&] { return applied.size() == 1; }));
    // The change was handled, as the signal shows, yet the sheet still lists the deleted photo.
    // The stale mark is what records that it has to be read again.
    EXPECT_EQ(shown(), (QStringList{"A.CR3", "B.CR3"}));
    EXPECT_TRUE(controller.sheetTabs().tabs()[controller.sheetTabs().currentTab()]->stale);
}

TEST_F(MainControllerFolderChanges, FoldersJoinTheSheetOnceAndFaceSizeSortBecomesCaptureTime)
{
    raw("one/A");
    raw("two/B");
    open(folder() + "/one");
    controller.library()->setSort(SortMethod::faceSize);

    // The second path is the folder already shown, written with a slash at its end; it must count
    // as the same folder and not join twice.
    controller.folderChanges().addFolders({folder() + "/two", folder() + "/one/"});
    EXPECT_EQ(controller.library()->folders(), (QStringList{folder() + "/one", folder() + "/two"}));
    EXPECT_EQ(controller.library()->sort(), SortMethod::captureTime);
    EXPECT_EQ(shown(), (QStringList{"A.CR3", "B.CR3"}));

    const std::shared_ptr<Library> grown = controller.library();
    // Here nothing is new, so the same Library has to stay, not an equal copy.
    controller.folderChanges().addFolders({folder() + "/two"});
    EXPECT_EQ(controller.library(), grown) << "a folder already shown changes nothing";
}

// The grown sheet is a new Library: its custom sort must read its own photos' values, or
// the photos the new folders brought sort as if they had none.
TEST_F(MainControllerFolderChanges, ACustomSortedSheetKeepsItsOrderWhenFoldersJoinIt)
{
    raw("one/A", {.rating = 4});
    raw("one/B", {.rating = 1});
    raw("two/C", {.rating = 2});
    CustomSort byRating;
    byRating.name = QStringLiteral("By rating");
    byRating.primary = QStringLiteral("{rating}");
    // The sort has to be stored before it can be chosen by its name further down.
    CustomSort::setAll({byRating});
    open(folder() + "/one");
    // The sort takes its values from the metadata, so the ratings have to be loaded first.
    ASSERT_TRUE(Wait::until([&] { return controller.library()->isMetadataReady(); }));
    controller.sheetToolbarCommands().setCustomSort(byRating.name, false);
    ASSERT_EQ(shown(), (QStringList{"B.CR3", "A.CR3"}));

    controller.folderChanges().addFolders({folder() + "/two"});
    ASSERT_TRUE(Wait::until([&] { return controller.library()->isMetadataReady(); }));
    EXPECT_EQ(controller.library()->sort(), SortMethod::custom);
    EXPECT_EQ(controller.library()->customName(), byRating.name);
    // The ratings are B 1, C 2 and A 4, so the photo that joined belongs in the middle. Without
    // its own rating it would not land there.
    EXPECT_EQ(shown(), (QStringList{"B.CR3", "C.CR3", "A.CR3"}));
}

TEST_F(MainControllerFolderChanges, AMountedDriveRereadsOnlyTheSheetThatOpenedEmptyOnIt)
{
    QDir().mkpath(folder() + "/drive/empty");
    raw("drive/full/A");
    open(folder() + "/drive/empty");
    open(folder() + "/drive/full", true);
    const std::shared_ptr<Library> full = controller.library();
    // Written after both sheets are open, so the first one was empty when it opened, as on a drive
    // not yet mounted.
    raw("drive/empty/B");

    controller.folderChanges().driveMounted(folder() + "/drive");
    // The sheet that already has photos must remain the very same Library, although it lies on the
    // same drive.
    EXPECT_EQ(controller.library(), full);
    EXPECT_TRUE(controller.sheetTabs().tabs()[0]->stale);
    EXPECT_FALSE(controller.sheetTabs().tabs()[1]->stale);
}

// Capture times within 59 minutes hide the strip; 61 minutes show it; a chosen range keeps
// it up whatever the span.
TEST_F(MainControllerFolderChanges, TheTimeStripShowsForSheetsSpanningAnHour)
{
    const struct
    {
        QString last;
        bool shown;
    } cases[] = {{"2024-06-15T10:59:00", false}, {"2024-06-15T11:01:00", true}};
    for (const auto &[last, wanted] : cases) {
        // Takes the minutes as the folder name: "10:59:00" gives "day59" and "11:01:00" gives
        // "day01", so each case has a folder with just its own two photos.
        const QString day = QStringLiteral("day") + last.right(5).left(2);
        raw(day + "/A", {}, "2024-06-15T10:00:00");
        raw(day + "/B", {}, last);
        open(folder() + "/" + day, true);
        // The span cannot be known until the capture time of the later photo has been read.
        ASSERT_TRUE(Wait::until([&] { return controller.library()->infos().at(1).has_value(); }));
        controller.timeStripControl().refreshTimeStrip();
        EXPECT_EQ(!controller.views().timeStrip->isHidden(), wanted) << last.toStdString();
    }
    SheetFilter filter = controller.library()->filter();
    filter.time = SheetFilter::TimeRange{QDateTime::fromString("2024-06-15T10:00:00Z", Qt::ISODate),
                                         QDateTime::fromString("2024-06-15T10:15:00Z", Qt::ISODate)};
    // The tab is chosen before the filter is set, because library() gives the sheet of the current
    // tab.
    controller.sheetTabs().selectTab(0);
    controller.library()->setFilter(filter);
    controller.timeStripControl().refreshTimeStrip();
    EXPECT_FALSE(controller.views().timeStrip->isHidden());
}

// The strip answers through the controller: a click on the chart narrows the sheet to that
// hour, with the strip showing the range; "All Day" brings every photo back.
TEST_F(MainControllerFolderChanges, AClickOnTheTimeStripNarrowsTheSheetToItsHour)
{
    raw("A", {}, "2024-06-15T10:10:00");
    raw("B", {}, "2024-06-15T12:20:00");
    raw("C", {}, "2024-06-15T12:40:00");
    open(folder());
    ASSERT_TRUE(Wait::until([&] { return controller.library()->infos().at(2).has_value(); }));
    controller.timeStripControl().refreshTimeStrip();
    TimeStrip *strip = controller.views().timeStrip;
    strip->resize(900, 60);

    const QDateTime noon = QDateTime::fromString("2024-06-15T12:30:00", Qt::ISODate);
    // Turns the time into a place on the strip by its share of the strip's whole span. A time one
    // third of the way along would be clicked at x = 300 of the 900 pixels.
    const double fraction = double(strip->start().secsTo(noon)) / double(strip->start().secsTo(strip->end()));
    const QPoint at(int(std::lround(fraction * strip->width())), strip->height() / 2);
    // Press and release at the same point make a click; moving in between would be a drag.
    QTest::mousePress(strip, Qt::LeftButton, {}, at);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, at);
    ASSERT_TRUE(controller.library()->filter().time.has_value());
    // 12:30 lies in the hour from 12:00 to 13:00, which holds B at 12:20 and C at 12:40 but not A
    // at 10:10.
    EXPECT_EQ(shown(), (QStringList{"B.CR3", "C.CR3"}));
    EXPECT_EQ(strip->range(), controller.library()->filter().time);

    strip->clearRange();
    EXPECT_FALSE(controller.library()->filter().time.has_value());
    EXPECT_EQ(shown(), (QStringList{"A.CR3", "B.CR3", "C.CR3"}));
}

} // namespace
