// The real main window talking back: the status line, the toolbar's filters and sorts,
// the Select menu and each backup drive's row.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/BackupActivity/BackupLogView.h"
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/SheetChrome/KeyButton.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/SheetChrome/StarFilterControl.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/LiveRequests.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/DestinationMark.h"
#include "Platform/Drives/Destinations.h"
#include "Platform/Drives/Volumes.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/BackupTestMount.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <future>

namespace {

// Fingerprints that are the file names: every photo can be stacked.
class NameCache : public Fingerprints::FolderCache
{
public:
    // Finding nothing stored leaves compute() to supply each fingerprint, and since set() and
    // save() drop what they are given, the cache holds no state and writes no file.
    std::optional<Fingerprints::Entry> entry(const QString &) override { return std::nullopt; }
    std::optional<Fingerprints::Entry> compute(const QString &photo) override { return Fingerprints::Entry(photo); }
    void set(const Fingerprints::Entry &, const QString &) override {}
    void save() override {}
};

// The first five photos make one stack; every other photo stands alone.
QList<QList<int>> firstFiveStacked(const QList<std::optional<Fingerprints::Entry>> &entries)
{
    // The list begins with one empty stack so that photo 0 has somewhere to go; an empty input
    // therefore gives one empty stack, not an empty list. Only the number of entries counts, not
    // what they hold. Eight entries give {0, 1, 2, 3, 4}, {5}, {6} and {7}: the four cells the
    // stack tests expect.
    QList<QList<int>> stacks{{}};
    for (int photo = 0; photo < int(entries.size()); ++photo) {
        if (photo < 5)
            stacks.first().append(photo);
        else
            stacks.append(QList<int>{photo});
    }
    return stacks;
}

// Each test gets its own main controller, built with the fixture and so before SetUp() runs. The
// settings, the custom sorts, the default locale and the beep listener belong to the whole
// process, so what a test does to them has to be undone in TearDown() or the next test would start
// from it.
class MainControllerStatus : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The tests compare whole texts, "0.0 MB" among them, and a machine whose locale uses a
        // decimal comma could write these differently.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // StacksSlowToBuildOpenTheWaitOverTheWindowUntilTheyAreReady turns this off again, just
        // before it looks for the wait dialog.
        controller.setQuiet(true);
        // The listener holds a pointer to this fixture, which is why TearDown() has to replace it:
        // a beep after the fixture is gone would count into freed memory.
        Beep::setListener([this] { ++beeps; });
    }

    void TearDown() override
    {
        // Tests here write some of these keys, such as a thumbSize of 300 from the size slider,
        // and a value left behind would change what the next controller starts with.
        for (const char *key : {"transferredPaths", "cullMode", "thumbSize", "thumbnailLabels"})
            Defaults::standard().remove(QString::fromLatin1(key));
        CustomSort::setAll({});
        QLocale::setDefault(QLocale::system());
        Beep::setListener({});
        LibraryTest::TearDown();
    }

    // Makes files numbered from zero and padded to three digits, so 120 photos run from
    // IMG_000.CR3 to IMG_119.CR3 and sorting by name gives the same order as sorting by number.
    void photos(int count)
    {
        for (int i = 0; i < count; ++i)
            touch(QStringLiteral("IMG_%1.CR3").arg(i, 3, 10, QLatin1Char('0')));
    }

    // A sheet of `count` photos whose first five make one stack once stacks are asked for.
    void openStackableSheet(int count)
    {
        LibraryServices services = fakes();
        services.fingerprintCache = [](const QString &) { return std::make_shared<NameCache>(); };
        services.stacks = firstFiveStacked;
        LibraryServices::setCurrent(services);
        photos(count);
        openSheet();
    }

    void openSheet()
    {
        // Opens the test folder as a sheet and returns with its metadata merged in, so that a test
        // does not see the sheet change under it later. A failed ASSERT leaves only this helper:
        // the merge is skipped, and the calling test runs on with the failure recorded.
        controller.sheetTabs().open({folder()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([this] { return controller.library()->isMetadataReady(); }));
        controller.library()->mergeMetadata();
    }

    QString statusText() const { return controller.views().statusBar->text()->text(); }
    // isHidden() reads the button's own flag, so the answer holds even when the window is not on
    // screen; isVisible() would then be false whatever the status bar had decided.
    bool showAllShows() const { return !controller.views().statusBar->showAll()->isHidden(); }

    // The grid's selected cells by the names of the photos they show.
    QStringList selectedNames() const
    {
        // A cell number is a place in the shown order, so it has to be looked up in the names as
        // they stand now. Comparing names rather than cells lets a test follow a photo through a
        // re-sort.
        const QStringList names = shownNames(*controller.library());
        QStringList selected;
        for (int cell : controller.grid()->selectedItems())
            selected.append(names.at(cell));
        return selected;
    }

    // Picks a sort as a user would, by finding its title in the pop-up. findText() gives -1 for a
    // title that is not there, which the ASSERT stops before it is used as an index.
    void chooseSort(SortMethod method)
    {
        QComboBox *popup = controller.views().toolbar->sortPopup();
        const int index = popup->findText(SortMethods::toString(method));
        ASSERT_GE(index, 0);
        // Setting the index from code does not make a QComboBox emit activated(), which it keeps
        // for a choice made by the user, so the signal is sent by hand afterwards.
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }

    MainController controller;
    int beeps = 0;
};

TEST_F(MainControllerStatus, AStarFilterThatHidesEveryPhotoOffersShowAll)
{
    photos(120);
    openSheet();
    // Calls the control's callback directly with the set of ratings to let through. None of the
    // 120 files has a rating, so asking for five stars alone leaves no cell.
    controller.views().toolbar->stars()->onChange({5});
    EXPECT_EQ(statusText(),
              QStringLiteral("No photos match  \u00B7  Nothing selected  \u00B7  Showing 0 of 120 photos  \u00B7  Filtered"));
    EXPECT_TRUE(showAllShows());

    controller.views().statusBar->showAll()->click();
    EXPECT_EQ(statusText(), QStringLiteral("Nothing selected  \u00B7  All 120 photos showing"));
    EXPECT_FALSE(showAllShows());
    EXPECT_TRUE(controller.views().toolbar->starsOn()->isChecked()) << "the star switch stays on, with every rating chosen";
    // Show All widens the set of ratings to all of them instead of switching the star filter off,
    // which is why the switch can stay ticked while all 120 photos show.
    EXPECT_EQ(controller.library()->filter().stars, SheetFilter::everyStar());
}

// A screen reader ticks the filter switches without a click: the sheet follows their state.
TEST_F(MainControllerStatus, TheFilterSwitchesActOnTheirStateHoweverTheyAreTicked)
{
    photos(3);
    openSheet();
    SheetToolbar &bar = *controller.views().toolbar;
    for (QCheckBox *box : {bar.starsOn(), bar.classesOn()}) {
        // Reading the state first makes the test independent of how each switch starts out:
        // whatever it was, one toggle must leave the matching filter flag at the opposite.
        const bool before = box->isChecked();
        QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        const SheetFilter &filter = controller.library()->filter();
        EXPECT_EQ((box == bar.starsOn() ? filter.starsOn : filter.classesOn), !before) << box->accessibleName().toStdString();
    }
}

TEST_F(MainControllerStatus, OneSelectedPhotoShowsItsPathAndAFolderItsOtherFile)
{
    photos(3);
    // A file that is not a photo: the sheet still counts 3 photos, and this one turns up in the
    // status as "1 other file in the folder".
    touch(QStringLiteral("notes.txt"), "x");
    openSheet();
    // otherFiles() has no value until the folder's other files have been counted, so each turn of
    // the wait asks for a refresh and looks again.
    ASSERT_TRUE(Wait::until([this] {
        controller.sheetStatus().refreshStatus();
        return controller.library()->otherFiles().has_value();
    }));
    controller.grid()->setSelection({1});
    controller.sheetStatus().updateStatus();
    // A cell leads to its photo in two steps: visible() turns cell 1 into an index in photos(),
    // and that entry gives the path the status line should end with.
    const QString path = controller.library()->photos().at(controller.library()->visible().at(1)).url();
    EXPECT_EQ(statusText(), QStringLiteral("1 selected (0.0 MB)  \u00B7  All 3 photos showing  \u00B7  1 other file in the folder  \u00B7  ")
                                + path);
}

// A sheet of two days' folders: the navigator's tree selects the folder of whichever photo
// is selected alone, and keeps it while several are.
TEST_F(MainControllerStatus, TheNavigatorHighlightsTheFolderOfTheLoneSelectedPhoto)
{
    // day[4] is the digit in the folder's name, so the files are Day 1/IMG_10 and IMG_11, and Day
    // 2/IMG_20 and IMG_21. The first digit of a photo's number thus tells which folder it lies in.
    for (const char *day : {"Day 1", "Day 2"})
        for (int photo = 0; photo < 2; ++photo)
            touch(QStringLiteral("%1/IMG_%2%3.CR3").arg(QLatin1String(day)).arg(day[4]).arg(photo));
    controller.sheetTabs().open({folder()}, false, false, true, false);
    // The library may not exist yet on the first turns, hence the null check. Four photos, two
    // from each day, show that both folders have been read into the one sheet.
    ASSERT_TRUE(Wait::until([this] { return controller.library() && controller.library()->photos().size() == 4; }));
    // Gives an empty string unless exactly one row is selected, so a tree with no highlight or
    // with several fails the comparisons below just as a wrong folder does.
    const auto highlighted = [this] {
        const QModelIndexList rows = controller.views().navigator->tree()->selectionModel()->selectedRows();
        return rows.size() == 1 ? controller.views().navigator->tree()->folderAt(rows.first()) : QString();
    };
    // Looks the cell up by name, so the test does not depend on how the sheet is sorted, and then
    // updates the status by hand, so that the tree is checked after the change has been dealt
    // with.
    const auto selectAlone = [this](const QString &name) {
        const QStringList names = shownNames(*controller.library());
        controller.grid()->setSelection({int(names.indexOf(name))});
        controller.sheetStatus().updateStatus();
    };
    selectAlone("IMG_21.CR3");
    EXPECT_EQ(highlighted(), folder() + "/Day 2");
    selectAlone("IMG_10.CR3");
    EXPECT_EQ(highlighted(), folder() + "/Day 1");
    // The first and last of the four cells. The highlight has to stay on Day 1, where the
    // selection just before put it.
    controller.grid()->setSelection({0, 3});
    controller.sheetStatus().updateStatus();
    EXPECT_EQ(highlighted(), folder() + "/Day 1");
}

TEST_F(MainControllerStatus, SortingInReverseKeepsTheCurrentPhotoSelected)
{
    // Made in the order B, A, C, so that neither the order of creation nor its reverse could pass
    // for the order by name.
    raw(QStringLiteral("B"));
    raw(QStringLiteral("A"));
    raw(QStringLiteral("C"));
    openSheet();
    // The facts re-sort the sheet when they arrive; they must not land in the middle.
    ASSERT_TRUE(Wait::until([this] {
        const auto &infos = controller.library()->infos();
        return std::all_of(infos.cbegin(), infos.cend(), [](const auto &info) { return info.has_value(); });
    }));
    chooseSort(SortMethod::filename);
    ASSERT_EQ(shownNames(*controller.library()), (QStringList{"A.CR3", "B.CR3", "C.CR3"}));
    controller.grid()->setSelection({0});
    // position() is a cell number, and cell numbers change meaning when the order turns: A goes
    // from cell 0 to cell 2. The name is kept instead and compared after the click.
    const QString current = shownNames(*controller.library()).at(controller.place().position());

    controller.views().toolbar->reverse()->click();
    EXPECT_EQ(shownNames(*controller.library()), (QStringList{"C.CR3", "B.CR3", "A.CR3"}));
    EXPECT_EQ(selectedNames(), QStringList{"A.CR3"});
    EXPECT_EQ(shownNames(*controller.library()).at(controller.place().position()), current)
        << "the current photo moved with its cell";
}

// The user's own order turns round like any other, whatever else the sheet shows (a photo
// left out of the arrangement, a star filter, stacks), and whether Reverse is clicked or
// toggled by a screen reader, which ticks the box without a click.
TEST_F(MainControllerStatus, ReverseTurnsAnArrangementAroundWhateverTheSheetShows)
{
    openStackableSheet(8);
    chooseSort(SortMethod::arrangement);
    QStringList arranged; // IMG_007 is left out and comes last
    for (int photo : {5, 2, 0, 6, 3, 1, 4})
        arranged.append(folder() + QStringLiteral("/IMG_%1.CR3").arg(photo, 3, 10, QLatin1Char('0')));
    controller.library()->setArrangement(arranged);
    // Three of the eight photos get three stars; this is the count the star filter has to leave
    // further down.
    controller.library()->update({1, 5, 7}, [](Photo &photo) { photo.setRating(3); });
    QCheckBox *reverse = controller.views().toolbar->reverse();

    const auto screenReaderToggles = [reverse] {
        QAccessible::queryAccessibleInterface(reverse)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
    };
    // Turns the order round and back twice, once by clicks and once by the accessible action, so
    // each call leaves the sheet unreversed for the next. The cell count is checked first: it
    // shows that the filter or the stacks really took effect, since reversing the wrong set of
    // photos would otherwise still pass.
    const auto turnsAround = [&](const char *sheet, qsizetype cells) {
        const QStringList shown = shownNames(*controller.library());
        ASSERT_EQ(shown.size(), cells) << sheet;
        reverse->click();
        EXPECT_TRUE(reverse->isChecked()) << sheet;
        // The whole list is mirrored, the photo outside the arrangement included: it comes last in
        // the user's order and so first in reverse.
        EXPECT_EQ(shownNames(*controller.library()), QStringList(shown.crbegin(), shown.crend())) << sheet;
        reverse->click();
        EXPECT_EQ(shownNames(*controller.library()), shown) << sheet << ": the second press turns it back";
        screenReaderToggles();
        EXPECT_TRUE(controller.library()->isReversed()) << sheet << ": toggled by a screen reader";
        EXPECT_EQ(shownNames(*controller.library()), QStringList(shown.crbegin(), shown.crend())) << sheet;
        screenReaderToggles();
        EXPECT_EQ(shownNames(*controller.library()), shown) << sheet;
    };
    // The arrangement starts with photo 5, which neither the order by name nor its reverse would
    // put first, so this shows that the arrangement is in force.
    ASSERT_EQ(shownNames(*controller.library()).first(), QStringLiteral("IMG_005.CR3"));
    turnsAround("arranged", 8);
    controller.views().toolbar->stars()->onChange({3});
    turnsAround("three stars only", 3);
    // All ratings are let through again before stacking, so that the stacks are made from all
    // eight photos: one stack of five and three singles, the 4 cells expected below.
    controller.views().toolbar->stars()->onChange(SheetFilter::everyStar());
    controller.views().toolbar->stackMode()->segment(0)->click();
    ASSERT_TRUE(Wait::until([this] { return controller.library()->stacksReady(); }));
    turnsAround("in stacks", 4);
}

TEST_F(MainControllerStatus, DeletingTheCustomSortInUseFallsBackToCaptureTimeKeepingTheDirection)
{
    raw(QStringLiteral("A"));
    raw(QStringLiteral("B"));
    openSheet();
    CustomSort byName;
    byName.name = QStringLiteral("By name");
    byName.primary = QStringLiteral("{filename}");
    // The sort has to be handed over before it can be chosen, because setCustomSort() is given
    // only its name. The true passed there asks for reverse order, hence B before A.
    controller.sheetToolbarCommands().customSortsEdited({byName});
    controller.sheetToolbarCommands().setCustomSort(byName.name, true);
    EXPECT_EQ(shownNames(*controller.library()), (QStringList{"B.CR3", "A.CR3"}));

    // The command for editing sorts is an entry of the same pop-up as the sorts. Choosing it makes
    // it the current entry for a moment, and the pop-up has to be put back to the sort in use.
    QComboBox *popup = controller.views().toolbar->sortPopup();
    const int edit = popup->findText(SheetToolbar::editCustomSortsTitle());
    ASSERT_GE(edit, 0);
    bool panelOpened = false;
    // Takes the place of opening the real panel, so the test learns that it was asked for without
    // a window coming up.
    controller.sheetToolbarCommands().showCustomSorts = [&] { panelOpened = true; };
    popup->setCurrentIndex(edit);
    emit popup->activated(edit);
    EXPECT_TRUE(panelOpened);
    EXPECT_EQ(popup->currentText(), byName.name) << "the pop-up goes back to the sort in use";

    // An empty list deletes all custom sorts, the one in use among them. The sheet was in reverse
    // order before, and it has to stay so under capture time.
    controller.sheetToolbarCommands().customSortsEdited({});
    EXPECT_EQ(controller.library()->sort(), SortMethod::captureTime);
    EXPECT_TRUE(controller.library()->isReversed());
}

TEST_F(MainControllerStatus, TheSizeSliderAndTheCursorControlDriveTheGrid)
{
    // Three label entries should give three lines under each thumbnail. They are set before the
    // slider moves, so that they are in place when the grid takes on its new size.
    Defaults::standard().setValue(QStringLiteral("thumbnailLabels"), QStringList{"{name}", "{day}", "{time}"});
    controller.views().toolbar->sizeSlider()->setValue(300);
    EXPECT_EQ(Defaults::standard().doubleValue(QStringLiteral("thumbSize")), 300);
    EXPECT_EQ(controller.grid()->targetWidth(), 300);
    EXPECT_EQ(controller.grid()->labelLines(), 3);

    // The second segment turns the loupe cursor on and the first turns it off. No sheet is open in
    // this test: the controls have to reach the grid without one.
    controller.views().toolbar->cursorMode()->segment(1)->click();
    EXPECT_TRUE(controller.grid()->loupeCursor());
    controller.views().toolbar->cursorMode()->segment(0)->click();
    EXPECT_FALSE(controller.grid()->loupeCursor());
}

TEST_F(MainControllerStatus, TheSelectedViewKeepsThePhotosSelectedBeforeIt)
{
    photos(4);
    openSheet();
    // In the narrowed view these two photos sit in cells 0 and 1. Had the selection been kept by
    // cell number, it would point at the wrong photo and at a cell that no longer exists.
    controller.grid()->setSelection({1, 3});
    QComboBox *view = controller.views().toolbar->viewPopup();
    const int selected = view->findText(SheetFilter::toString(SheetFilter::View::selected));
    view->setCurrentIndex(selected);
    // Sent by hand for the same reason as in chooseSort(): changing the index from code is not a
    // user's choice.
    emit view->activated(selected);
    EXPECT_EQ(shownNames(*controller.library()), (QStringList{"IMG_001.CR3", "IMG_003.CR3"}));
    EXPECT_EQ(controller.grid()->selectedItems(), (QList<int>{0, 1}));
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("2 selected (0.0 MB)  \u00B7  Showing 2 of 4 photos  \u00B7  Filtered")))
        << statusText().toStdString();
}

TEST_F(MainControllerStatus, TheLockButtonsCycleAndSwitchStraightAcross)
{
    photos(2);
    openSheet();
    KeyButton *locked = controller.views().toolbar->lockedOnly();
    KeyButton *unlocked = controller.views().toolbar->unlockedOnly();
    // The lock filter has three states: true shows locked photos, false unlocked ones, and no
    // value means that locks are not looked at.
    QList<std::optional<bool>> seen;
    // Pressing the same button again takes its filter off, so three presses give true, nothing,
    // true. The other button then goes straight from true to false without passing through no
    // filter, and the first one has to switch itself off.
    for (KeyButton *button : {locked, locked, locked, unlocked}) {
        button->click();
        seen.append(controller.library()->filter().locked);
    }
    EXPECT_EQ(seen, (QList<std::optional<bool>>{true, std::nullopt, true, false}));
    EXPECT_FALSE(locked->isOn());
    EXPECT_TRUE(unlocked->isOn());
}

TEST_F(MainControllerStatus, ASelectedStackIsToldApartFromSinglePhotos)
{
    openStackableSheet(8);
    // Stacking leaves four cells, so cell 6 will not exist afterwards: the selection has to be
    // carried over by photo, not by number.
    controller.grid()->setSelection({6});
    const QStringList chosen = selectedNames();
    controller.views().toolbar->stackMode()->segment(0)->click();
    ASSERT_TRUE(Wait::until([this] { return controller.library()->stacksReady(); }));
    ASSERT_EQ(controller.library()->groups().size(), 4);
    EXPECT_EQ(selectedNames(), chosen) << "the photo stays selected as its cell moves";

    // The stack of five and two single photos. Three cells give three photos to act on, but 5 + 1
    // + 1 = 7 selected photos once the stack is opened out.
    controller.grid()->setSelection({0, 1, 2});
    controller.sheetStatus().updateStatus();
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("3 selected (top of a stack of 5 and unstacked, 0.0 MB)  \u00B7  ")))
        << statusText().toStdString();
    EXPECT_TRUE(statusText().contains(QStringLiteral("4 showing (some in stacks) from 8 photos")));
    EXPECT_EQ(controller.sheetTargets().opPhotos().size(), 3) << "a stack acts through the photo it shows";
    EXPECT_EQ(controller.sheetTargets().selectedPhotos().size(), 7);

    // Turns the selection round within the four cells shown: cell 0 was selected, so 1, 2 and 3
    // are afterwards.
    controller.grid()->setSelection({0});
    controller.sheetTargets().selectOthers();
    EXPECT_EQ(controller.grid()->selectedItems(), (QList<int>{1, 2, 3}));
}

// Stacks that take a while to build: the window's own wait opens over it, naming the
// folder, and goes once they are ready.
TEST_F(MainControllerStatus, StacksSlowToBuildOpenTheWaitOverTheWindowUntilTheyAreReady)
{
    std::promise<void> release;
    // A shared_future can be copied and waited on more than once, so the lambda below can hold its
    // own copy however often it is itself copied or called.
    const std::shared_future<void> released = release.get_future().share();
    LibraryServices services = fakes();
    services.fingerprintCache = [](const QString &) { return std::make_shared<NameCache>(); };
    services.stacks = [released](const QList<std::optional<Fingerprints::Entry>> &entries) {
        // Holds the stacks back until the test lets them go, which makes them slow for certain
        // instead of relying on a real delay.
        released.wait();
        return firstFiveStacked(entries);
    };
    LibraryServices::setCurrent(services);
    photos(8);
    openSheet();
    // Turned off only once the sheet is open and its metadata merged, so that the dialog looked
    // for below belongs to the stacks and not to the opening.
    controller.setQuiet(false);
    controller.views().toolbar->stackMode()->segment(0)->click();

    // Searches afresh on each call and gives null when no such dialog is showing. Keeping a
    // pointer instead would be risky, as the dialog may be deleted when it closes.
    const auto waitSheet = [this]() -> QDialog * {
        for (QDialog *dialog : controller.window()->findChildren<QDialog *>())
            if (dialog->isVisible() && dialog->windowTitle() == QStringLiteral("Building stacks"))
                return dialog;
        return nullptr;
    };
    // The result is kept and checked only after the promise is fulfilled, so the stacks are let go
    // whether or not the dialog came up.
    const bool opened = Wait::until([&] { return waitSheet() != nullptr; }, std::chrono::seconds(30));
    release.set_value();
    ASSERT_TRUE(opened) << "no wait opened over the window";
    // The stacks are already released, but the dialog is still there to look at: no events are
    // handled between the end of the wait and these checks, so it cannot have closed yet.
    EXPECT_EQ(waitSheet()->windowModality(), Qt::WindowModal);
    const QList<QLabel *> labels = waitSheet()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
        return label->text().contains(controller.library()->displayName());
    })) << "the wait names the folder";
    EXPECT_TRUE(Wait::until([&] { return controller.library()->stacksReady() && !waitSheet(); }, std::chrono::seconds(30)));
}

TEST_F(MainControllerStatus, TheSelectMenuSelectsByRatingTagAndTransferAndBeepsWhenNothingPasses)
{
    // One photo of each kind: A has no rating, B has three stars, and C has five stars and is
    // tagged.
    raw(QStringLiteral("A"));
    raw(QStringLiteral("B"), XMP::Fields{3, 0, false});
    raw(QStringLiteral("C"), XMP::Fields{5, 0, true});
    openSheet();

    controller.sheetTargets().selectWhere(SheetTargets::ratingTest(0), SheetTargets::noneRated(0));
    EXPECT_EQ(selectedNames(), QStringList{"A.CR3"});
    // Six is not a number of stars here: it passes any photo that has a rating, while 0 above
    // passes those that have none.
    controller.sheetTargets().selectWhere(SheetTargets::ratingTest(6), SheetTargets::noneRated(6));
    EXPECT_EQ(selectedNames(), (QStringList{"B.CR3", "C.CR3"}));
    controller.sheetTargets().selectTagged();
    EXPECT_EQ(selectedNames(), QStringList{"C.CR3"});
    // Besides B, the list names a photo outside this sheet. It must not disturb the selection now,
    // and it must still be listed after the marks are cleared below.
    Defaults::standard().setValue(QStringLiteral("transferredPaths"),
                                  QStringList{folder() + "/B.CR3", QStringLiteral("/elsewhere/X.CR3")});
    controller.sheetTargets().selectTransferred();
    EXPECT_EQ(selectedNames(), QStringList{"B.CR3"});
    EXPECT_EQ(beeps, 0);

    // No photo has four stars. The old selection has to go instead of staying on B, and the single
    // beep tells the user that nothing passed.
    controller.sheetTargets().selectWhere(SheetTargets::ratingTest(4), SheetTargets::noneRated(4));
    EXPECT_TRUE(controller.grid()->selectedItems().isEmpty());
    EXPECT_EQ(beeps, 1);

    // Relies on the search just before having left nothing selected; with a selection, this would
    // not be the whole-sheet case.
    controller.sheetTargets().clearTransferred();
    EXPECT_EQ(Defaults::standard().stringListValue(QStringLiteral("transferredPaths")),
              QStringList{QStringLiteral("/elsewhere/X.CR3")})
        << "with nothing selected the whole sheet's marks go, other sheets' stay";
}

// The banner lies over the top of the grid in its kind's colour, and another tab hides it.
TEST_F(MainControllerStatus, TheBannerCoversTheTopOfTheGridUntilAnotherTabShows)
{
    photos(1);
    openSheet();
    // Gives the window a definite size, so that the grid and the banner have real positions to
    // compare.
    controller.window()->resize(1400, 900);
    controller.windowMessages().showBanner(QStringLiteral("Saved"), true, true);
    const QLabel *banner = controller.views().bannerLabel;
    EXPECT_FALSE(banner->isHidden());
    // The label puts two spaces before the message, to keep it off the edge.
    EXPECT_EQ(banner->text(), QStringLiteral("  Saved"));
    EXPECT_EQ(banner->palette().color(QPalette::Window), QColor(58, 74, 92)) << "information wins over success";
    EXPECT_EQ(banner->geometry().top(), controller.grid()->geometry().top());
    EXPECT_EQ(banner->height(), 30);

    controller.sheetTabs().newTab();
    EXPECT_TRUE(banner->isHidden());
}

// The navigator redraws its background rows only when a title, detail or fraction changed;
// jobs for Lightroom show only while its plug-in has not reported for 90 seconds.
TEST_F(MainControllerStatus, BackgroundRowsChangeOnlyWhenWhatTheyShowChanges)
{
    TaskRow people;
    people.title = QStringLiteral("Finding people");
    // This source and the two below read the test's variables by reference, so changing a variable
    // and refreshing is all it takes to play out a change.
    controller.backgroundStatus().backgroundSources.peopleScanner = [&] { return QList<TaskRow>{people}; };
    int lightroomJobs = 0;
    std::optional<QDateTime> seen;
    controller.backgroundStatus().backgroundSources.lightroomWaiting = [&] { return lightroomJobs; };
    controller.backgroundStatus().backgroundSources.lightroomSeen = [&] { return seen; };
    int changes = 0;
    QObject::connect(controller.views().navigator, &Sidebar::tasksChanged, [&] { ++changes; });

    controller.backgroundStatus().refreshBackupStatus();
    EXPECT_EQ(changes, 1);
    people.state = TaskRow::State::Done;
    controller.backgroundStatus().refreshBackupStatus();
    EXPECT_EQ(changes, 1) << "a change of state alone redraws nothing";

    lightroomJobs = 2;
    // Ten seconds is well inside the 90, so the two jobs give no row and the navigator has nothing
    // to redraw.
    seen = QDateTime::currentDateTimeUtc().addSecs(-10);
    controller.backgroundStatus().refreshBackupStatus();
    EXPECT_EQ(changes, 1) << "the plug-in reported a moment ago";
    // No value stands for a plug-in that has not reported at all, which counts as not open. The
    // row for the jobs then comes after the one for people, so last() finds it.
    seen.reset();
    controller.backgroundStatus().refreshBackupStatus();
    ASSERT_EQ(controller.views().navigator->background().size(), 2);
    EXPECT_EQ(controller.views().navigator->background().last().title, QStringLiteral("2 waiting for Lightroom"));
    EXPECT_EQ(controller.views().navigator->background().last().detail, QStringLiteral("Sent when you open the event's catalogue"));
}

// Out of the box the rows read Lightroom's shared folder: a waiting job shows until the
// plug-in's report is under 90 seconds old.
TEST_F(MainControllerStatus, JobsWaitingForLightroomShowUntilThePluginReports)
{
    // The link's folder is not emptied by the fixture, so it is cleared before and after: a job
    // left there by another test would raise the count of 1 expected below.
    QDir(LightroomLink::folder()).removeRecursively();
    Project gala;
    gala.name = QStringLiteral("Gala");
    gala.folder = folder();
    gala.deliveryCollections = QStringList{QStringLiteral("Keynote")};
    ASSERT_TRUE(LightroomLink::sendCollections(gala).placed);
    // Picks out the rows by their text, so that other background rows cannot upset the counts.
    const auto lightroomRows = [this] {
        QStringList titles;
        for (const TaskRow &row : controller.views().navigator->background()) {
            if (row.title.contains(QStringLiteral("Lightroom")))
                titles.append(row.title);
        }
        return titles;
    };
    controller.backgroundStatus().refreshBackupStatus();
    EXPECT_EQ(lightroomRows(), QStringList{QStringLiteral("1 waiting for Lightroom")});
    const QString report = LightroomLink::folder() + QStringLiteral("/settings.txt");
    // The report gives its time in seconds since 1970 with three decimals, so the milliseconds are
    // divided by 1000.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    TestFiles::put(report, "seen=" + QByteArray::number(now - 120, 'f', 3) + '\n');
    controller.backgroundStatus().refreshBackupStatus();
    EXPECT_EQ(lightroomRows().size(), 1) << "a report two minutes old: Lightroom isn't open";
    // The job is still waiting; only the age of the report has changed, from 120 seconds to 5, and
    // that alone takes the row away.
    TestFiles::put(report, "seen=" + QByteArray::number(now - 5, 'f', 3) + '\n');
    controller.backgroundStatus().refreshBackupStatus();
    EXPECT_TRUE(lightroomRows().isEmpty());
    QDir(LightroomLink::folder()).removeRecursively();
}

// A sheet inside a project marks the photos that went out as live requests, and the
// navigator counts those no batch has taken in yet.
TEST_F(MainControllerStatus, LiveRequestPhotosAreMarkedAndTheUnbatchedCounted)
{
    const QString sent = touch(QStringLiteral("IMG_001.CR3"));
    // A second photo that was not sent, so the test would notice if the whole sheet were marked.
    touch(QStringLiteral("IMG_002.CR3"));
    Project gala;
    gala.name = QStringLiteral("Gala");
    gala.folder = folder();
    gala.save();
    // The requests are filed under the project's folder in its standard form, and the same form is
    // used to remove them at the end.
    const QString home = Project::standardised(folder());
    LiveRequests::Request request;
    request.id = QStringLiteral("R1");
    request.number = 1;
    request.at = QDateTime::currentDateTimeUtc();
    request.photos = {sent};
    // save() gives back a problem if there is one, so no value means it worked. The request is
    // written before the sheet opens, so that the sheet can find it.
    ASSERT_EQ(LiveRequests::save(home, {{request}, {}}), std::nullopt);

    openSheet();
    EXPECT_EQ(controller.sheetDataSource().sentToLiveRequests(), QSet<QString>{sent});
    controller.backgroundStatus().refreshBackupStatus();
    QStringList titles;
    for (const TaskRow &row : controller.views().navigator->background())
        titles.append(row.title);
    EXPECT_TRUE(titles.contains(QStringLiteral("1 live-request photo not in a batch yet"))) << titles.join(", ").toStdString();
    LiveRequests::remove(home);
}

// A backup drive's row in the navigator follows its drive: none while its jobs wait to
// copy, a problem while it is unplugged, done with the time of its last copy after.
TEST_F(MainControllerStatus, ABackupDriveGivesARowOnlyWhenUnpluggedOrDone)
{
    // The canonical path has any symbolic links resolved, so the mount point is written as the
    // system reports it. Its last part, KvBackup, is the drive's name in the texts below.
    const QString mountPoint = QDir(folder()).canonicalPath() + QStringLiteral("/KvBackup");
    std::optional<BackupTestMount> drive = BackupTestMount::mount(mountPoint);
    if (!drive)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // Done while the drive is still mounted: later the row has to name the drive when it can no
    // longer be looked up.
    Volumes::shared().rememberDriveOf(mountPoint);
    const auto queue = BackupQueue::create(folder() + QStringLiteral("/Pending backups.txt"));
    BackupQueue::setShared(queue);
    const QString source = touch(QStringLiteral("A.xmp"), "<x/>");
    BackupJob job;
    job.source = source;
    job.target = mountPoint + QStringLiteral("/A.xmp");
    // The four bytes of "<x/>".
    job.size = 4;

    Project project;
    project.name = QStringLiteral("Gala");
    project.folder = folder() + QStringLiteral("/Gala");
    QDir().mkpath(project.folder);
    project.backupPath = mountPoint + QStringLiteral("/Gala");
    project.save();
    // Drops what was remembered from earlier lookups, so that opening the folder finds the project
    // just saved.
    Project::forgetLookups();
    touch(QStringLiteral("Gala/IMG_1.CR3"));
    controller.sheetTabs().open({project.folder}, false, false, false, false);
    const auto label = [this] { return controller.views().statusBar->backupLabel()->text(); };

    // Held before the job is added, so the copy cannot run before the checks. With the drive in
    // place, a waiting job shows in the status bar and gives no row in the navigator.
    queue->hold();
    queue->add({job});
    controller.backgroundStatus().refreshBackupStatus();
    EXPECT_TRUE(controller.views().navigator->background().isEmpty());
    EXPECT_EQ(label(), QStringLiteral("Syncing 1 change to KvBackup\u2026"));

    ASSERT_TRUE(drive->unmount());
    controller.backgroundStatus().refreshBackupStatus();
    ASSERT_EQ(controller.views().navigator->background().size(), 1);
    EXPECT_EQ(controller.views().navigator->background().first().title,
              QStringLiteral("Backup drive KvBackup not plugged in: 1 change waiting"));
    EXPECT_EQ(controller.views().navigator->background().first().state, TaskRow::State::Problem);
    EXPECT_EQ(label(), controller.views().navigator->background().first().title);

    // The drive comes back before the queue is let go, so that the held job finds its target; the
    // wait then makes sure the copy is over before the rows are read.
    ASSERT_TRUE(drive->mountAgain());
    queue->release();
    queue->waitUntilIdle();
    controller.backgroundStatus().refreshBackupStatus();
    // The expected time comes from the queue itself, not from the clock, which may have passed
    // into the next minute. The row shows the time; the status bar's label leaves it out.
    const std::optional<QDateTime> done = queue->state(mountPoint).lastBackedUp;
    ASSERT_TRUE(done);
    ASSERT_EQ(controller.views().navigator->background().size(), 1);
    EXPECT_EQ(controller.views().navigator->background().first().title,
              QStringLiteral("Backed up to KvBackup \u2713 as of ") + done->toLocalTime().toString(QStringLiteral("HH:mm")));
    EXPECT_EQ(controller.views().navigator->background().first().state, TaskRow::State::Done);
    EXPECT_EQ(label(), QStringLiteral("Backed up to KvBackup \u2713"));
    EXPECT_EQ(controller.views().statusBar->backupLabel()->palette().color(QPalette::WindowText),
              QColor::fromRgbF(0.45f, 0.82f, 0.5f));
    BackupQueue::setShared(nullptr);
}

// A chosen backup folder that lost its mark: its drive's row says why in the queue's words
// and offers to choose the folder again, the folder in its key; chosen again, its backup
// runs and the row goes. Wherever the temporary folder is, the system disk included.
TEST_F(MainControllerStatus, ABackupFolderThatLostItsMarkOffersToBeChosenAgain)
{
    const QString chosen = QDir(folder()).canonicalPath() + QStringLiteral("/Backup");
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(Destinations::shared().choose(chosen).destination);
    const auto queue = BackupQueue::create(folder() + QStringLiteral("/Pending backups.txt"));
    BackupQueue::setShared(queue);
    // Choosing the folder put the mark file in it. Taking the file away leaves a folder that is
    // there and can be written to, but that the queue no longer accepts.
    ASSERT_TRUE(QFile::remove(chosen + QLatin1Char('/') + DestinationMark::fileName));
    const QString target = chosen + QStringLiteral("/A.xmp");
    queue->add({BackupJob(touch(QStringLiteral("A.xmp"), "<x/>"), target, std::nullopt, std::nullopt, 4)});
    queue->schedule(false);
    // A value here means that the queue has looked at the job and put it aside with a reason, the
    // problem text the row has to repeat.
    ASSERT_TRUE(Wait::until([&] { return queue->awaited(target).has_value(); }, std::chrono::seconds(60)));

    // Refreshes the rows first, then gives the first one that offers an action, or nothing if none
    // does. The same call serves at the end to show that the offer has gone.
    const auto offered = [this]() -> std::optional<TaskRow> {
        controller.backgroundStatus().refreshBackupStatus();
        for (const TaskRow &row : controller.views().navigator->background())
            if (row.action)
                return row;
        return std::nullopt;
    };
    const std::optional<TaskRow> row = offered();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, queue->awaited(target)->problem);
    EXPECT_TRUE(row->title.contains(QStringLiteral("lacks the file .korvelo-destination"))) << row->title.toStdString();
    EXPECT_EQ(row->state, TaskRow::State::Problem);
    EXPECT_EQ(row->action, QStringLiteral("Choose Again\u2026"));
    EXPECT_EQ(row->key, QStringLiteral("choose-again:") + chosen);
    EXPECT_EQ(BackgroundStatus::folderToChooseAgain(*row->key), chosen);
    // The same folder behind another prefix gives nothing, so a click on a row of another kind
    // cannot be taken for a request to choose a folder.
    EXPECT_EQ(BackgroundStatus::folderToChooseAgain(QStringLiteral("people|") + chosen), std::nullopt);

    // Choosing the folder is enough: the job is still queued, and the test does not schedule it a
    // second time.
    ASSERT_TRUE(Destinations::shared().choose(chosen).destination);
    // Waits for both, since the file may already be there while the job has not yet been taken off
    // the queue.
    ASSERT_TRUE(Wait::until([&] { return QFile::exists(target) && !queue->hasJob(target); }, std::chrono::seconds(60)));
    EXPECT_EQ(TestFiles::contents(target), "<x/>");
    EXPECT_FALSE(offered());
    BackupQueue::setShared(nullptr);
    // Clears the list of chosen folders, so that later tests do not inherit one that lay in this
    // test's folder.
    Defaults::standard().setValue(Destinations::settingsKey, QVariantMap());
}

} // namespace

// The backup log opens on the shown sheet's project, not on whichever project is current.
TEST_F(MainControllerStatus, TheBackupLogOpensOnTheShownSheetsProject)
{
    // Makes a project known in both places, saved with its folder and added to the store. The path
    // is cleaned so that it can be compared as text with the one the log picks.
    const auto listed = [this](const QString &name) {
        Project project;
        project.name = name;
        project.folder = QDir::cleanPath(folder() + QLatin1Char('/') + name);
        QDir().mkpath(project.folder);
        project.save();
        ProjectStore::add(project);
        return project;
    };
    const Project current = listed(QStringLiteral("Gala"));
    const Project shown = listed(QStringLiteral("Garden"));
    // Gala is current while the sheet shows Garden, so the two possible answers differ and the
    // test can tell which one the log used.
    ProjectStore::setCurrent(current);
    Project::forgetLookups();
    touch(QStringLiteral("Garden/IMG_1.CR3"));
    controller.sheetTabs().open({shown.folder}, false, false, false, false);

    controller.backgroundStatus().showBackupLog();
    auto *log = controller.window()->findChild<BackupLogView *>();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->picked(), shown.folder);
    // window() is the top-level window the view sits in; closing it keeps the log from staying
    // open after the test.
    log->window()->close();
}

// The toolbar's Share button shares as the menu's Share does: here, nothing chosen yet.
TEST_F(MainControllerStatus, TheToolbarsShareButtonSharesTheChosenPhotos)
{
    photos(2);
    openSheet();
    // Cleared explicitly, so the test does not depend on what a newly opened sheet selects.
    controller.grid()->setSelection({});
    controller.views().toolbar->share()->click();
    // Trimmed, so that only the words count and not any spaces put around them for display.
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), QStringLiteral("Select the photos to share first."));
}
