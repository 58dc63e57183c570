/*
 * Tests how arrow keys and cull commands act on a sheet: which cells become selected, where the
 * loupe goes, which photos change and when a question is asked first. The fixture joins a real
 * grid to a controller, answers alerts from a string and counts beeps, so no dialog holds a test
 * up. A test calls showSheet first, selects cells, then sends key events to the grid or calls the
 * cull commands directly. Changes show in the library at once and in the files only after the
 * queued writes.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QScrollBar>
#include <QTest>

namespace {

// Whether tagging steps on to the next photo. Tests count on it being unset at the start, so
// TearDown removes it.
const QString advanceTagKey = QStringLiteral("advanceWhen.tag");

// A controller showing a sheet of real JPEG photos in a real grid, with the alerts it
// would show answered by the test and the beeps it sounds counted.
class MainControllerSelection : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The listener is static and captures this fixture, so TearDown has to clear it before the
        // fixture is gone.
        Beep::setListener([this] { ++beeps; });
        // The runner returns the index of the button whose text equals answer, looked up at the
        // time of each alert, so a test can change its reply midway. A text that is not among the
        // buttons gives -1.
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return int(alert.buttons.indexOf(answer));
        });
        // The size must leave the viewport too small for 60 cells, or the scrolling test would
        // have nothing to scroll.
        grid.resize(800, 600);
        controller.setGrid(&grid);
    }
    void TearDown() override
    {
        Beep::setListener({});
        Defaults::standard().remove(advanceTagKey);
        LibraryTest::TearDown();
    }

    // A sheet of `count` JPEG photos.
    void showSheet(int count)
    {
        // Numbers are padded to three digits, IMG_000.JPG to IMG_119.JPG in the largest sheet, so
        // sorting by name gives the numeric order.
        for (int i = 0; i < count; ++i)
            Fixtures::writeJpeg(folder(), QStringLiteral("IMG_%1.JPG").arg(i, 3, 10, QChar(u'0')));
        controller.setLibrary(open());
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.reloadData();
        // As in any void helper, a failed assertion leaves only this function. The count shows
        // that every file became a cell of its own.
        ASSERT_EQ(controller.sheetDataSource().numberOfItems(), count);
    }

    // A set makes comparisons independent of the order in which the grid lists its cells.
    QSet<int> selection() const
    {
        const QList<int> items = grid.selectedItems();
        return QSet<int>(items.begin(), items.end());
    }
    void selectAll()
    {
        QSet<int> all;
        for (int item = 0; item < controller.sheetDataSource().numberOfItems(); ++item)
            all.insert(item);
        grid.setSelection(all);
    }
    // The rating of the photo shown in a cell, as its file holds it once the writes ran.
    int ratingOnDisk(int item)
    {
        // The rating changes in memory before the queued write reaches the file, so reading
        // without this wait could return the old value.
        controller.library()->waitForWrites();
        const Photo &photo = controller.library()->photos().at(controller.library()->visible().at(item));
        return int(Library::readCullFields(photo, LibraryServices::current()).photo.rating());
    }
    // The loupe, opened from a cell's preview button.
    void showLoupe(int item)
    {
        grid.cell(item).onPreview();
        ASSERT_EQ(controller.place().mode(), MainController::Mode::loupe);
    }
    // What a cull command acts on depends on which window is active. Activation arrives from the
    // window system later, hence the wait.
    void activate(QWidget &window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    GridView grid;
    MainController controller;
    QList<Alert> alerts;
    QString answer = Alert::cancel;
    int beeps = 0;
};

} // namespace

// Right steps from the last selected cell and left from the first. A plain arrow replaces the
// selection with the neighbour, while shift keeps it and adds the neighbour: shift-left on cells 3
// and 5 gives 2, 3 and 5, with the gap left open.
TEST_F(MainControllerSelection, ArrowKeysStepFromTheEndsOfTheSelection)
{
    showSheet(12);
    struct Row
    {
        const char *name;
        QSet<int> before;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QSet<int> after;
        // One beep where there is no neighbour to step to; the selection then stays as it was.
        int beeps;
    };
    const QList<Row> rows = {
        {"right after a range", {3, 4, 5}, Qt::Key_Right, {}, {6}, 0},
        {"shift-right adds the next cell", {3, 4, 5}, Qt::Key_Right, Qt::ShiftModifier, {3, 4, 5, 6}, 0},
        {"left before a range", {3, 4, 5}, Qt::Key_Left, {}, {2}, 0},
        {"shift-left adds the cell before", {3, 5}, Qt::Key_Left, Qt::ShiftModifier, {2, 3, 5}, 0},
        {"right from nothing selects the first", {}, Qt::Key_Right, {}, {0}, 0},
        {"left from nothing selects the last", {}, Qt::Key_Left, {}, {11}, 0},
        {"right past the end beeps", {11}, Qt::Key_Right, {}, {11}, 1},
        {"left past the start beeps", {0, 1}, Qt::Key_Left, Qt::ShiftModifier, {0, 1}, 1},
    };
    for (const Row &row : rows) {
        grid.setSelection(row.before);
        beeps = 0;
        QTest::keyClick(&grid, row.key, row.modifiers);
        EXPECT_EQ(selection(), row.after) << row.name;
        EXPECT_EQ(beeps, row.beeps) << row.name;
        // The position must be the cell the key added: 3, 4, 5, 6 without 3, 4, 5 leaves 6. A row
        // that beeps adds no cell, so there is nothing to compare.
        if (!row.beeps) {
            EXPECT_EQ(QSet<int>{controller.place().position()}, row.after - row.before) << row.name;
        }
    }
}

TEST_F(MainControllerSelection, TheCurrentPositionFollowsKeyStepsAndTheLastStepScrollsIntoView)
{
    showSheet(60);
    grid.setSelection({3, 4, 5});
    // Puts a dropped selection on hold, so that the key press below has something to discard.
    controller.sheetTabs().holdDropSelection({folder()});
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(controller.place().position(), 6);
    EXPECT_FALSE(controller.sheetTabs().holdsDropSelection()) << "a selection change by the user discards it";

    // The selection ends at cell 6, so 53 steps land exactly on 59, the last of 60 cells. The
    // steps do not extend, which is why only that cell stays selected.
    for (int i = 0; i < 53; ++i)
        controller.cullKeys().stepSheetSelection(1, false);
    EXPECT_EQ(selection(), QSet<int>{59});
    EXPECT_EQ(controller.place().position(), 59);
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    // QRect::contains needs the whole cell inside the viewport, so a partly scrolled cell would
    // fail.
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(59)));
    EXPECT_EQ(controller.place().mode(), MainController::Mode::grid) << "the grid's steps leave the loupe alone";
}

TEST_F(MainControllerSelection, SelectingAnotherCellMovesTheLoupeToItsFirstMember)
{
    showSheet(8);
    showLoupe(2);
    grid.setSelection({}); // the loupe selected its cell
    QTest::keyClick(&grid, Qt::Key_Right); // nothing selected: the first cell, before the loupe's
    EXPECT_EQ(controller.place().position(), 0);
    // Cell 0 lies before the loupe's cell 2, so the direction is backwards. The later move to cell
    // 5 goes forwards.
    EXPECT_EQ(controller.place().direction(), -1);
    EXPECT_EQ(controller.place().currentPhoto(), controller.library()->visible().at(0));

    grid.setSelection({4});
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(controller.place().position(), 5);
    EXPECT_EQ(controller.place().direction(), 1);
    // Arriving at another cell starts its stack afresh: the first member is current and is the
    // only one counted as seen.
    EXPECT_EQ(controller.place().member(), 0);
    EXPECT_EQ(controller.place().cycling(), 0);
    EXPECT_EQ(controller.place().seenInStack(), QSet<int>{0});
    EXPECT_EQ(controller.place().currentPhoto(), controller.library()->visible().at(5));
}

TEST_F(MainControllerSelection, AKeyForEveryPhotoShowingAsksFirst)
{
    showSheet(120);
    selectAll();

    controller.cullKeys().setRating(3, true);
    // The question may come after setRating has returned, so the test waits for it.
    ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first().message, "Give 3 stars to all 120 photos?");
    EXPECT_EQ(alerts.first().informative, "Every photo showing is selected.");
    EXPECT_EQ(alerts.first().buttons, (QStringList{"Set for All 120", "Cancel"}));
    // Both the file and the library in memory are checked, as a change could reach one without the
    // other.
    EXPECT_EQ(ratingOnDisk(0), 0) << "Cancel changes nothing";
    EXPECT_EQ(controller.library()->photos().at(119).rating(), 0);

    // The runner now finds this text as the first button and so agrees to the change.
    answer = QStringLiteral("Set for All 120");
    controller.cullKeys().setRating(3, true);
    ASSERT_TRUE(Wait::until([&] { return alerts.size() == 2; }));
    // The change follows the answer. Once the last photo has it in memory, ratingOnDisk waits for
    // the files of the sampled cells.
    ASSERT_TRUE(Wait::until([&] { return controller.library()->photos().at(119).rating() == 3; }));
    for (int item : {0, 57, 119})
        EXPECT_EQ(ratingOnDisk(item), 3) << item;

    controller.cullKeys().setRating(5, false);
    EXPECT_EQ(controller.library()->photos().at(0).rating(), 5) << "a menu command changes at once";
    // Gives a queued question the chance to appear. Without this the unchanged alert count would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.size(), 2) << "and asks nothing";
}

TEST_F(MainControllerSelection, WhatTheQuestionSaysForEachCommand)
{
    showSheet(3);
    selectAll();
    struct Row
    {
        std::function<void()> command;
        QString message;
    };
    const QList<Row> rows = {
        {[&] { controller.cullKeys().setRating(1, true); }, "Give 1 star to all 3 photos?"},
        {[&] { controller.cullKeys().setRating(0, true); }, "Clear the stars of all 3 photos?"},
        {[&] { controller.cullKeys().setColorClass(2, true); }, "Set the colour class Yellow on all 3 photos?"},
        {[&] { controller.cullKeys().setColorClass(0, true); }, "Clear the colour class of all 3 photos?"},
        {[&] { controller.cullKeys().setTag(std::nullopt, true); }, "Tag all 3 photos?"},
        {[&] { controller.cullKeys().setTag(false, true); }, "Untag all 3 photos?"},
    };
    for (const Row &row : rows) {
        // The answer stays Cancel, so no row changes a photo and the next one starts from untagged
        // photos. The tag toggle depends on that: with none tagged it offers to tag.
        alerts.clear();
        row.command();
        ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); })) << qPrintable(row.message);
        EXPECT_EQ(alerts.first().message, row.message);
    }

    // Tags the photos directly in the library, past the question, so that the same toggle now
    // offers the opposite.
    controller.library()->update({0, 1, 2}, [](Photo &photo) { photo.setTagged(true); });
    alerts.clear();
    controller.cullKeys().setTag(std::nullopt, true);
    ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first().message, "Untag all 3 photos?") << "a toggle when every target is tagged";
}

TEST_F(MainControllerSelection, OnlyAKeyForEveryPhotoShowingAsks)
{
    showSheet(4);
    // Returns whether the rating led to a question. Events are processed before the check because
    // the question may be queued. Where none is asked, the rating should have been applied at
    // once.
    const auto asks = [&](const QSet<int> &selected, int rating, bool fromKey) {
        grid.setSelection(selected);
        alerts.clear();
        controller.cullKeys().setRating(rating, fromKey);
        QCoreApplication::processEvents();
        return !alerts.isEmpty();
    };
    const auto ratingOf = [&](int item) {
        return controller.library()->photos().at(controller.library()->visible().at(item)).rating();
    };
    EXPECT_FALSE(asks({0, 1, 2}, 1, true)) << "not every photo showing";
    EXPECT_EQ(ratingOf(2), 1);
    EXPECT_FALSE(asks({0, 1, 2, 3}, 2, false)) << "a menu command";
    EXPECT_EQ(ratingOf(3), 2);

    // This static flag makes even a call that is not from a key count as one. All four photos are
    // selected, but there is neither a question nor a change, and the rating stays 2 instead of 4.
    // The flag is reset at once so that it cannot affect later calls.
    CullKeys::pretendKeyForTest = true;
    EXPECT_FALSE(asks({0, 1, 2, 3}, 4, false)) << "a self-test's key takes the change over without asking";
    CullKeys::pretendKeyForTest = false;
    EXPECT_EQ(ratingOf(3), 2) << "and without acting";
    controller.library()->waitForWrites();
}

TEST_F(MainControllerSelection, AKeyInThePreviewWindowChangesItsPhotoAloneAndStepsWhenAsked)
{
    showSheet(5);
    selectAll();
    showLoupe(1);
    activate(*controller.preview());
    // Kept as a photo index, because the loupe's position moves on to cell 2 further down while
    // the checks still concern this photo.
    const int current = controller.library()->visible().at(1);

    controller.cullKeys().setRating(4, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(controller.library()->photos().at(current).rating(), 4);
    EXPECT_EQ(controller.library()->photos().at(controller.library()->visible().at(0)).rating(), 0);
    EXPECT_EQ(controller.place().position(), 1) << "advancing is off while unset";

    // With the setting on, the same kind of key press tags the photo and then moves the loupe from
    // cell 1 to cell 2.
    Defaults::standard().setValue(advanceTagKey, true);
    controller.cullKeys().setTag(true, true);
    EXPECT_TRUE(controller.library()->photos().at(current).isTagged());
    EXPECT_EQ(controller.place().position(), 2);
    EXPECT_EQ(controller.place().currentPhoto(), controller.library()->visible().at(2));

    // A text is stored where a Boolean belongs. It must not count as true, so the loupe stays at
    // cell 2.
    Defaults::standard().setValue(advanceTagKey, QStringLiteral("yes"));
    controller.cullKeys().setTag(true, true);
    EXPECT_EQ(controller.place().position(), 2) << "a setting that is not a Boolean reads as off";
    controller.library()->waitForWrites();
}

TEST_F(MainControllerSelection, ChangesInTheGridOrTheMainWindowDoNotStep)
{
    showSheet(5);
    // The setting is on for the whole test, so it is the active window and not the setting that
    // prevents the step.
    Defaults::standard().setValue(advanceTagKey, true);
    grid.setSelection({1});
    controller.cullKeys().setTag(true, true);
    EXPECT_EQ(controller.place().mode(), MainController::Mode::grid);
    EXPECT_EQ(grid.selectedItems(), QList<int>{1}) << "tagging in the grid does not step";

    showLoupe(1);
    // The loupe stays open at cell 1, but the grid is the active window when the tag is removed.
    activate(grid);
    controller.cullKeys().setTag(false, true);
    EXPECT_EQ(controller.place().position(), 1) << "the main window's loupe does not step";
    controller.library()->waitForWrites();
}
