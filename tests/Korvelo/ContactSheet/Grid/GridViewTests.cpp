/*
 * Tests the contact sheet's grid through Qt events and painted pixels: layout arithmetic,
 * selection, loupe, hover buttons, dragging, accessibility, repaint batching and the store of
 * scaled thumbnails. A fake sheet is both data source and delegate; it answers the grid's calls
 * and logs them, so a test sends input to the viewport, then compares the grid's state with those
 * logs. The fixture shows forty photos, four to a row, and fits the cells before a test starts.
 * The repaint tests first let the grid go quiet, because scaled copies made on workers arrive
 * later and paint cells again.
 */
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/ContactSheet/Grid/GridDelegate.h"
#include "Korvelo/ContactSheet/Grid/GridLayout.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/EventCounter.h"
#include "tests/support/Wait.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Photos numbered from 0, each with a 300 by 200 thumbnail; the even ones are rated 1.
class FakeSheet : public GridDataSource, public GridDelegate
{
public:
    // The constructor makes a QPixmap, which needs a running QGuiApplication, so a sheet has to be
    // built inside a test or fixture and not as a global.
    explicit FakeSheet(int count)
        : count(count)
    {
        thumb = QPixmap(300, 200);
        thumb.fill(QColor(40, 90, 160));
    }

    int numberOfItems() const override { return count; }
    void fillCell(int item, PMCellView &cell) override
    {
        // The repaint tests read this log as the set of cells a paint reached; they clear it,
        // cause a repaint, and look at which items came back.
        filled.insert(item);
        cell.name = QStringLiteral("IMG_%1.JPG").arg(item);
        cell.rating = item % 2 ? 0 : 1;
        cell.url = QStringLiteral("/photos/IMG_%1.JPG").arg(item);
        // Both callbacks hold a pointer to this sheet, so the sheet must outlive the cells it has
        // filled.
        cell.onPreview = [this, item] { previews.append(item); };
        // The rating is logged and not stored: the cell's next fill still gives 0 for odd items
        // and 1 for even ones.
        cell.onRate = [this, item](int rating, bool) { ratings.append({item, rating}); };
        if (marked.contains(item)) {
            cell.transferred = cell.sent = cell.hasCrop = true;
            cell.credentials = Provenance::Report(Provenance::State::invalid);
        }
    }
    // With loaded unset, every item has its thumbnail; with a set, even an empty one, an item
    // outside it gets a null pixmap, which means the picture has not come yet.
    QPixmap thumbnail(int item) override { return !loaded || loaded->contains(item) ? thumb : QPixmap(); }

    bool canDragItems(const QList<int> &items) override
    {
        // Logged before the answer is given, so a refused drag leaves an entry here too.
        dragAsks.append(items);
        return dragAllowed;
    }
    QMimeData *dragData(const QList<int> &items) override
    {
        // The new object is neither kept nor freed here: it belongs to whoever asked for it.
        dataAsks.append(items);
        return new QMimeData;
    }

    void didSelectItems(const QSet<int> &items) override { reports.append({QStringLiteral("select"), items}); }
    void didDeselectItems(const QSet<int> &items) override { reports.append({QStringLiteral("deselect"), items}); }

    int count;
    QPixmap thumb;
    // Selects and deselects share one list, so a test can check the order in which they were told
    // as well as their items.
    QList<std::pair<QString, QSet<int>>> reports;
    QList<int> previews;
    QList<std::pair<int, int>> ratings;
    QList<QList<int>> dragAsks;
    bool dragAllowed = false;
    QList<QList<int>> dataAsks; // the drags the delegate was asked to make the data of
    QSet<int> marked; // uploaded, sent, cropped and with invalid Content Credentials
    std::optional<QSet<int>> loaded; // the items whose thumbnails have come, when not all
    QSet<int> filled; // the items whose cells were filled
};

// Both ends are included: range(4, 9) holds six items. With last below first the loop does not run
// and the set is empty.
QSet<int> range(int first, int last)
{
    QSet<int> items;
    for (int i = first; i <= last; ++i)
        items.insert(i);
    return items;
}

class GridViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The grid is given a pointer to the fixture's own sheet for both roles, so one object
        // logs what it is asked for and what it is told.
        grid.setDataSource(&sheet);
        grid.setDelegate(&sheet);
        // 1000 points of width: four 242-point cells a row, 205 high.
        grid.resize(1000 + grid.verticalScrollBar()->sizeHint().width(), 700);
        grid.show();
        // A failed assertion here ends SetUp as a fatal failure, and GoogleTest then skips the
        // test body, so no test sends mouse events to a window that is not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.fitCells();
    }
    // The defaults outlast the fixture, so a look stored by one test would otherwise be in force
    // for the next.
    void TearDown() override { Defaults::standard().remove(QStringLiteral("newLook")); }

    QPoint centre(int item) const { return grid.visualRect(item).center(); }
    QPoint pictureCentre(int item) { return pictureSpot(item, QPointF(0.5, 0.5)); }
    // The offset is a fraction of the picture, (0, 0) its top left corner and (0.5, 0.5) its
    // middle. pictureRect() counts from the cell's corner, so the cell's place in the viewport is
    // added before rounding to a whole point.
    QPoint pictureSpot(int item, QPointF offset)
    {
        const QRectF picture = grid.cell(item).pictureRect();
        return (QPointF(grid.visualRect(item).topLeft()) + picture.topLeft()
                + QPointF(picture.width() * offset.x(), picture.height() * offset.y()))
            .toPoint();
    }
    void click(int item, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, centre(item));
    }
    // Delivered at once, without the event queue, so the grid has handled it when this returns.
    // The held buttons are passed separately from the one that changed: a move during a drag has a
    // button held but none changing, hence the default.
    void send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::MouseButton button = Qt::NoButton)
    {
        QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    // A set, so the comparisons in the tests do not depend on the order in which the grid lists
    // its selection.
    QSet<int> selection() const
    {
        const QList<int> items = grid.selectedItems();
        return QSet<int>(items.begin(), items.end());
    }
    // Waits until no cell has been painted for a while: the grid's own fitted copies have
    // arrived and repainted their cells.
    bool settled()
    {
        // One try empties the log, runs the event loop for 100 ms and succeeds if no cell was
        // filled meanwhile. On success the log is empty, which gives the next step a clean start;
        // a test that needs the log of an earlier paint must read it before calling this.
        return Wait::until([this] {
            sheet.filled.clear();
            QTest::qWait(100);
            return sheet.filled.isEmpty();
        });
    }
    // What the screen shows of the grid now: the window's backing store, which keeps what
    // earlier paints left outside the part a paint dirtied.
    QImage screen() const { return QGuiApplication::primaryScreen()->grabWindow(grid.winId()).toImage(); }

    // Declared before the grid, so destroyed after it: the grid holds pointers to the sheet and
    // must not outlive it.
    FakeSheet sheet{40};
    GridView grid;
};

} // namespace

// In the first case four cells of 242 with five gaps of 6, edges included, take 998 of the 1000
// points; a fifth column at the target of 210 would need 1086. Two label lines add 28 to the
// height and leave the width alone. A target wider than the grid is kept, as one column of 1200.
// Without a gap, two columns of 320 fill 640 exactly.
TEST(GridLayout, CellsFillTheWidthInWholeColumns)
{
    struct Case
    {
        const char *name;
        double width, gap, target;
        int labelLines;
        double frame;
        QSizeF size;
    };
    const Case cases[] = {
        {"four columns", 1000, 6, 210, 0, 8, QSizeF(242, 205)},
        {"two label lines", 1000, 6, 210, 2, 8, QSizeF(242, 233)},
        {"wider than the grid", 1000, 6, 1200, 0, 8, QSizeF(1200, 844)},
        {"no gap", 640, 0, 300, 0, 2, QSizeF(320, 253)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GridLayout::fitCell(c.width, c.gap, c.target, c.labelLines, c.frame), c.size);
    }
}

TEST(GridLayout, HitsCellsButNotGapsOrEmptyPlaces)
{
    // Ten items in four columns make rows of 4, 4 and 2. One cell and its gap take 248 across and
    // 211 down, the numbers the expected positions below are built from; item 5 is in column 1 of
    // row 1.
    GridLayout layout{1000, 6, QSizeF(242, 205), 10};
    EXPECT_EQ(layout.columns(), 4);
    EXPECT_EQ(layout.rows(), 3);
    EXPECT_EQ(layout.contentHeight(), 12 + 3 * 205 + 2 * 6);
    EXPECT_EQ(layout.cellRect(5), QRectF(6 + 248, 6 + 211, 242, 205));
    EXPECT_EQ(layout.itemAt(QPointF(6 + 248 + 1, 6 + 211 + 1)), 5);
    EXPECT_EQ(layout.itemAt(QPointF(6 + 242 + 3, 50)), std::nullopt);  // between columns
    EXPECT_EQ(layout.itemAt(QPointF(50, 6 + 205 + 3)), std::nullopt);  // between rows
    EXPECT_EQ(layout.itemAt(QPointF(3, 50)), std::nullopt);            // the edge
    EXPECT_EQ(layout.itemAt(QPointF(6 + 3 * 248 + 5, 6 + 2 * 211 + 5)), std::nullopt); // past the last
    // The rectangle spans x 200 to 300 and y 200 to 230. It crosses the gap from 248 to 254
    // between columns and the one from 211 to 217 between rows, so it touches four cells by their
    // corners.
    EXPECT_EQ(layout.itemsIn(QRectF(200, 200, 100, 30)), QList<int>({0, 1, 4, 5}));
    // Row 2 starts at y 428 and has two items, so the empty places 10 and 11 must not be listed.
    EXPECT_EQ(layout.itemsIn(QRectF(0, 430, 1000, 400)), QList<int>({8, 9}));

    struct Drop
    {
        const char *name;
        QPointF at;
        int position;
    };
    // A position is the item that the dropped photos go before, so it can equal the count, 10.
    // Cell 5 runs from x 254 to 496 with its middle at 375: x 304 gives 5 and x 454 gives 6. The
    // place past the last cell would be 11 and is held to 10. A point below everything counts as
    // in the last row, where x 10 is the left half of item 8.
    const Drop drops[] = {
        {"left half of a cell", QPointF(6 + 248 + 50, 6 + 211 + 50), 5},
        {"right half of a cell", QPointF(6 + 248 + 200, 6 + 211 + 50), 6},
        {"gap before a cell", QPointF(6 + 2 * 248 - 2, 6 + 50), 2},
        {"right edge of a row", QPointF(999, 6 + 211 + 50), 8},
        {"past the last cell", QPointF(6 + 3 * 248 + 50, 6 + 2 * 211 + 50), 10},
        {"below everything", QPointF(10, 5000), 8},
    };
    for (const Drop &d : drops)
        EXPECT_EQ(layout.insertionIndex(d.at), d.position) << d.name;
}

TEST_F(GridViewTest, ShiftClickAddsTheRangeFromTheAnchor)
{
    click(2);
    click(3, Qt::ControlModifier);
    EXPECT_EQ(grid.anchor(), 3);
    click(2, Qt::ControlModifier);
    click(2, Qt::ControlModifier); // 2 and 3 selected, anchor 2
    sheet.reports.clear();
    // Items 2 and 3 are selected already, so the range 2 to 9 reports 4 to 9 as new. Neither the
    // anchor nor the last clicked photo moves to 9, so a further Shift-click still ranges from 2.
    click(9, Qt::ShiftModifier);
    EXPECT_EQ(selection(), range(2, 9));
    ASSERT_EQ(sheet.reports.size(), 1);
    EXPECT_EQ(sheet.reports.first(), std::make_pair(QStringLiteral("select"), range(4, 9)));
    EXPECT_EQ(grid.anchor(), 2);
    EXPECT_EQ(grid.lastClicked(), 2);

    sheet.reports.clear();
    // 5 lies inside the range already selected: the click must not narrow the selection to 2 to 5,
    // and with nothing added there is no report.
    click(5, Qt::ShiftModifier); // nothing new
    EXPECT_TRUE(sheet.reports.isEmpty());
    EXPECT_EQ(selection(), range(2, 9));
}

TEST_F(GridViewTest, ShiftClickWithoutTheAnchorRangesFromTheNearestSelected)
{
    // With nothing selected, Shift-click selects the photo and sets no anchor.
    click(6, Qt::ShiftModifier);
    EXPECT_EQ(selection(), QSet<int>({6}));
    EXPECT_EQ(grid.anchor(), std::nullopt);

    // Builds a selection whose anchor has dropped out of it. From 9 the distance to 3 is 6 and to
    // 16 it is 7, so the range starts at 3, and 16 stays selected because a Shift-click adds.
    click(3);
    click(20, Qt::ControlModifier);
    click(16, Qt::ControlModifier);
    click(20, Qt::ControlModifier); // the anchor 20 is no longer selected: {3, 16}
    click(9, Qt::ShiftModifier);    // 3 is nearer to 9 than 16
    EXPECT_EQ(selection(), range(3, 9) + QSet<int>({16}));
}

TEST_F(GridViewTest, APlainClickNarrowsASelectionOnlyWhenTheMouseStaysStill)
{
    // Setting the selection from code sends no report: the two counted after the release both come
    // from the click.
    grid.setSelection(range(0, 4));
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(selection(), range(0, 4)); // kept for a drag until the release
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre(2) + QPoint(2, 2));
    EXPECT_EQ(selection(), QSet<int>({2}));
    ASSERT_EQ(sheet.reports.size(), 2);
    // The deselection is told first. Item 2 is then reported as selected although it was part of
    // the old selection too.
    EXPECT_EQ(sheet.reports.at(0), std::make_pair(QStringLiteral("deselect"), QSet<int>({0, 1, 3, 4})));
    EXPECT_EQ(sheet.reports.at(1), std::make_pair(QStringLiteral("select"), QSet<int>({2})));

    grid.setSelection(range(0, 4));
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centre(2));
    // Here the mouse moves 4 points with the button held, which makes the press a drag attempt.
    // The sheet refuses drags by default, so the release must leave the five photos selected.
    send(QEvent::MouseMove, centre(2) + QPoint(4, 0), Qt::LeftButton);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre(2) + QPoint(4, 0));
    EXPECT_EQ(selection(), range(0, 4));
}

TEST_F(GridViewTest, DoubleClickNeedsBothPressesOnOnePhoto)
{
    QList<int> doubles;
    grid.onDoubleClick = [&doubles](int item) { doubles.append(item); };
    click(7);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(7));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre(7));
    EXPECT_EQ(doubles, QList<int>({7}));

    // The first press lands on 5 and the second on 7, as when the mouse moves on quickly. The list
    // still holds the one entry from before, so neither photo was opened.
    click(5);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(7));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre(7));
    EXPECT_EQ(doubles, QList<int>({7}));
}

TEST_F(GridViewTest, LoupePressDrivesTheMagnifierAndLeavesTheSelection)
{
    QList<std::pair<int, QPointF>> begins;
    QList<QPointF> drags;
    QList<int> keys;
    int ends = 0;
    grid.onLoupeBegin = [&](int item, QPointF fraction) { begins.append({item, fraction}); };
    grid.onLoupeDrag = [&](QPointF movement) { drags.append(movement); };
    grid.onLoupeKey = [&](QKeyEvent *event) { keys.append(event->key()); };
    grid.onLoupeEnd = [&] { ++ends; };
    grid.setLoupeCursor(true);
    // The loupe takes presses on the picture; this spot, 176 points down a cell 205 high, is below
    // it. The click also leaves item 1 as selection, anchor and last clicked, which the checks
    // after the loupe press compare with.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(1).topLeft() + QPoint(30, 176));
    ASSERT_EQ(selection(), QSet<int>({1})); // a click on the label band selects as usual
    ASSERT_TRUE(begins.isEmpty());

    const QPoint start = pictureCentre(5);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, start);
    ASSERT_EQ(begins.size(), 1);
    EXPECT_EQ(begins.first().first, 5);
    EXPECT_NEAR(begins.first().second.x(), 0.5, 0.01);
    EXPECT_NEAR(begins.first().second.y(), 0.5, 0.01);
    // A movement is counted from the previous position, not from the press: the first is 10 right
    // and 4 down, the second goes from (10, 4) to (12, 1), so 2 right and 3 up. With y turned over
    // they become (10, -4) and (2, 3).
    send(QEvent::MouseMove, start + QPoint(10, 4), Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(12, 1), Qt::LeftButton);
    QTest::keyClick(&grid, Qt::Key_Z);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, start + QPoint(12, 1));
    EXPECT_EQ(drags, QList<QPointF>({QPointF(10, -4), QPointF(2, 3)})); // y grows upward
    EXPECT_EQ(keys, QList<int>({Qt::Key_Z}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(selection(), QSet<int>({1}));
    EXPECT_EQ(grid.lastClicked(), 1);
    EXPECT_EQ(grid.anchor(), 1);

    // Three points beside the picture still count, at its edge.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, pictureSpot(4, QPointF(0, 0.25)) - QPoint(3, 0));
    // No release is ever sent for this press, so hiding the grid has to end the loupe by itself.
    grid.hide(); // the window went away: the press still ends
    EXPECT_EQ(ends, 2);
    ASSERT_EQ(begins.size(), 2);
    // Taken as it is, a point 3 left of the picture would give a negative fraction; it is held to
    // 0.
    EXPECT_EQ(begins.last().second.x(), 0);
}

TEST_F(GridViewTest, HoverButtonsShowOverTheCellUnderTheMouse)
{
    // Hovering is tested in an active window, so the activation has to be complete before the
    // mouse move is sent.
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    send(QEvent::MouseMove, centre(2), Qt::NoButton);
    EXPECT_TRUE(grid.cell(2).hovering);
    EXPECT_FALSE(grid.cell(1).hovering);

    const QRect cell = grid.visualRect(2);
    // hoverButtonRect() counts from the cell's corner, so the cell's position is added to get a
    // point in the viewport.
    const QPoint button = cell.topLeft() + grid.cell(2).hoverButtonRect(PMCellView::HoverButton::Preview).center().toPoint();
    const QImage sheetImage = grid.viewport()->grab().toImage();
    // Compares a pixel 9 points below the button's middle with one 30 points below it: the first
    // has to be darker. A comparison of greys holds without fixing the exact colours.
    EXPECT_LT(qGray(sheetImage.pixel(button + QPoint(0, 9))), qGray(sheetImage.pixel(button + QPoint(0, 30))));

    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, button);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, button);
    EXPECT_EQ(sheet.previews, QList<int>({2}));
    EXPECT_TRUE(selection().isEmpty()); // the button took the click

    // When the mouse goes out of the viewport there is no further move to put the hover elsewhere,
    // so the leave event itself must clear it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid.viewport(), &leave);
    EXPECT_FALSE(grid.cell(2).hovering);
}

TEST_F(GridViewTest, StarsActOnTheirPhotoWithoutSelecting)
{
    const QRect cell = grid.visualRect(6);
    // Stars are numbered from 0, so star 3 is the fourth and gives a rating of 4.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.topLeft() + grid.cell(6).starRect(3).center().toPoint());
    EXPECT_EQ(sheet.ratings, (QList<std::pair<int, int>>{{6, 4}}));
    EXPECT_TRUE(selection().isEmpty());
}

TEST_F(GridViewTest, RubberBandFromEmptySpaceAddsTheCellsItTouches)
{
    click(0);
    // Cell 1 begins at (254, 6), so this is (251, 3): right of column 0, which ends at 248, and
    // above row 0. The band can therefore take in columns 1 and 2 without touching item 0.
    const QPoint start = grid.visualRect(1).topLeft() - QPoint(3, 3); // the gap
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, start);
    // A plain press on empty space clears the selection at once, before the mouse moves.
    EXPECT_TRUE(selection().isEmpty());
    // Item 6 is in column 2 of row 1, so the band covers columns 1 and 2 of rows 0 and 1: items 1,
    // 2, 5 and 6.
    send(QEvent::MouseMove, grid.visualRect(6).center(), Qt::LeftButton);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(6).center());
    EXPECT_EQ(selection(), QSet<int>({1, 2, 5, 6}));

    // Held below the view, the band scrolls the sheet and takes in the cells coming up.
    const QPoint below(grid.visualRect(6).center().x(), grid.viewport()->height() + 40);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, start);
    send(QEvent::MouseMove, below, Qt::LeftButton);
    // Item 30 is in column 2 of row 7, whose top is at 1483 in a view about 700 high, so it can
    // join the selection only after scrolling. The single move is not repeated: the scrolling has
    // to go on while the mouse is held still.
    ASSERT_TRUE(Wait::until([&] { return selection().contains(30); }, std::chrono::seconds(5)));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, below);
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    // The band still starts right of column 0 after the scroll, since its starting corner belongs
    // to the sheet and not to the window.
    EXPECT_FALSE(selection().contains(0));
}

TEST_F(GridViewTest, ContextMenuIsAskedForTheItemOrEmptySpace)
{
    QList<std::optional<int>> asked;
    grid.onContextMenu = [&asked](std::optional<int> item) -> QMenu * {
        asked.append(item);
        return nullptr;
    };
    // The second point is beside cell 3, the last of its row, and so on the sheet's edge. The
    // callback must still be asked, with no item; it returns no menu, so nothing pops up to hold
    // the test.
    for (const QPoint at : {centre(3), grid.visualRect(3).topRight() + QPoint(3, 0)}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &event);
    }
    EXPECT_EQ(asked, (QList<std::optional<int>>{3, std::nullopt}));
}

TEST_F(GridViewTest, ArrowKeysMoveTheCurrentPhoto)
{
    click(5);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(selection(), QSet<int>({6}));
    // Down moves by a whole row, four photos: from 6 to 10.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(selection(), QSet<int>({10}));
    // With Shift the selection grows by the photo reached, 9, and keeps 10.
    QTest::keyClick(&grid, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(selection(), QSet<int>({9, 10}));
    // More steps than there are rows. From 9 or 10 the column ends at 37 or 38 in the last row,
    // and a further Down goes to the last photo, 39. Without Shift each step leaves one photo
    // selected.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(selection(), QSet<int>({39}));
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(39)));
}

TEST_F(GridViewTest, HomeAndEndScrollToTheSheetsTopAndEndKeepingTheSelection)
{
    click(1);
    // Forty photos make ten rows, 2116 points high with gaps and edges, so there is a long way to
    // scroll. The selected photo goes out of view and must stay selected, unlike with the arrow
    // keys.
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
    EXPECT_GT(grid.verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(39)));
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    EXPECT_EQ(selection(), QSet<int>({1}));
}

TEST_F(GridViewTest, PaintsSelectedCellsInTheSelectedColour)
{
    // The expected colours belong to one look, so it is set explicitly, and applyLook() makes the
    // grid that is already showing take it up.
    Finish::set(false);
    grid.applyLook();
    grid.setSelection({1});
    const QImage image = grid.viewport()->grab().toImage();
    // Four points in from the corner is still inside the cell's frame, clear of the picture. The
    // last check samples 3 points right of cell 0, in the gap, where the sheet's own colour shows.
    const auto background = [&](int item) { return image.pixelColor(grid.visualRect(item).topLeft() + QPoint(4, 4)); };
    EXPECT_EQ(background(1), QColor(0xF7, 0xFB, 0xC3));
    EXPECT_EQ(background(0), QColor(0x6A, 0x6A, 0x6A));
    EXPECT_EQ(image.pixelColor(grid.visualRect(0).topRight() + QPoint(3, 10)), QColor(0x47, 0x47, 0x47));
}

TEST_F(GridViewTest, ReloadForgetsTheSelectionAndCountsAgain)
{
    click(3);
    // The grid learns of a new count through reloadData(); changing the sheet alone does not tell
    // it.
    sheet.count = 2;
    grid.reloadData();
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_EQ(grid.layout().count, 2);
    EXPECT_EQ(grid.itemAt(centre(3)), std::nullopt);
    // Item 5 does not exist among two photos and is dropped from the selection, while the valid
    // items are kept.
    grid.setSelection({0, 1, 5});
    EXPECT_EQ(selection(), QSet<int>({0, 1}));
}

// Told once the last cell in view is painted with its picture, and once more only after a
// reload: whoever times the first screen waits for exactly this.
TEST_F(GridViewTest, TellsWhenEveryCellInViewIsPaintedWithItsPicture)
{
    int told = 0;
    QObject::connect(&grid, &GridView::screenOfPicturesPainted, [&] { ++told; });
    const QList<int> inView = grid.visibleItems();
    ASSERT_GT(inView.size(), 4);
    // All items in view but the last have their pictures, so the whole repaint that follows must
    // not count as complete.
    sheet.loaded = QSet<int>(inView.cbegin(), inView.cend() - 1);
    grid.viewport()->repaint();
    EXPECT_EQ(told, 0);
    sheet.loaded->insert(inView.last());
    // Repaints the last cell alone: the grid has to remember which cells earlier paints drew with
    // their pictures, as this paint does not touch the others.
    grid.viewport()->repaint(grid.visualRect(inView.last()));
    EXPECT_EQ(told, 1);
    grid.viewport()->repaint();
    EXPECT_EQ(told, 1);
    // A reload starts the count of painted pictures again, so the same complete screen is told a
    // second time.
    grid.reloadData();
    grid.viewport()->repaint();
    EXPECT_EQ(told, 2);
}

// Thumbnails arrive for cells scattered over the view; repainting every cell of their
// bounding rectangle would cost a whole screen per arrival.
TEST_F(GridViewTest, ARepaintOfScatteredCellsPaintsThoseCellsAndTheirNeighboursAlone)
{
    const QList<int> inView = grid.visibleItems();
    ASSERT_GT(inView.size(), 8);
    // With 16 cells in view these are items 0 and 11, in opposite corners of the first three rows,
    // so the rectangle around both covers twelve cells. The ones not near either are 2, 3, 8, 9,
    // 12 and 13; of these, 2, 3, 8 and 9 lie inside that rectangle and would show a repaint of it.
    const int first = inView.first();
    const int last = inView.at(inView.size() - 5);
    // Farther than a shadow's reach from both.
    const auto farFrom = [this](int item, int dirtied) {
        return !grid.visualRect(item).adjusted(-16, -16, 16, 16).intersects(grid.visualRect(dirtied));
    };
    QSet<int> far;
    for (int item : inView)
        if (farFrom(item, first) && farFrom(item, last))
            far.insert(item);
    ASSERT_FALSE(far.isEmpty());

    // The grid's own fitted copies of the first screen arrive and repaint their cells first.
    grid.viewport()->repaint();
    // Without this wait a late fitted copy could fill a far cell and fail the test for a paint the
    // two arrivals did not cause. It also leaves the log empty.
    ASSERT_TRUE(settled());
    grid.reloadItems({first, last});
    // The repaint comes later through the event loop, so the test waits until both cells have been
    // filled before looking at the others.
    ASSERT_TRUE(Wait::until([this, first, last] { return sheet.filled.contains(first) && sheet.filled.contains(last); }));
    EXPECT_FALSE(sheet.filled.intersects(far)) << "painted cells the arrivals did not touch";
}

// A cell's shadow never changes, so a thumbnail's arrival repaints its cell's picture area:
// with the gap wider than the shadow's reach no neighbour is painted again, and where the
// neighbours' shadows fall on the cell the screen still ends as a full repaint draws it.
TEST_F(GridViewTest, AnArrivalRepaintsItsCellAloneAndTheScreenAsAFullRepaintWould)
{
    struct Row
    {
        const char *name;
        double gap;
        bool alone; // no other cell is painted
    };
    const QList<Row> rows{{"gap wider than the shadow", 8, true},
                          {"no gap: the neighbours' shadows fall on the cell", 0, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Defaults::standard().setValue(QStringLiteral("sheetLook.gap"), row.gap);
        grid.applyLook();
        const QList<int> inView = grid.visibleItems();
        ASSERT_GT(inView.size(), 8);
        // With four columns the sixth cell in view has neighbours on all sides, so a repaint that
        // spreads in any direction would be noticed.
        const int arriving = inView.at(5);
        // The screen is first painted with this one picture absent, and settles in that state.
        // What is filled afterwards comes from the arrival.
        sheet.loaded = QSet<int>(inView.cbegin(), inView.cend());
        sheet.loaded->remove(arriving);
        grid.viewport()->repaint();
        ASSERT_TRUE(settled());
        sheet.loaded->insert(arriving);
        grid.reloadPictures({arriving});
        ASSERT_TRUE(Wait::until([this, arriving] { return sheet.filled.contains(arriving); }));
        // Must be read before the next settled(), which empties the log.
        if (row.alone)
            EXPECT_EQ(sheet.filled, QSet<int>({arriving}));
        ASSERT_TRUE(settled());
        // Taken after the thumbnail's own fitted copy has come and been drawn. If it were taken
        // earlier, the full repaint below could differ merely because the copy arrived in between.
        const QImage arrived = screen();
        grid.viewport()->repaint();
        EXPECT_EQ(arrived, screen());
    }
    // The gap is stored in the shared defaults, and the fixture's TearDown clears a different key,
    // so this test removes its own.
    Defaults::standard().remove(QStringLiteral("sheetLook.gap"));
}

// Thumbnails come back one by one; the screen shows one frame of them, so those arriving
// within a frame of the last paint are repainted together once it ends, unless a paint
// covers their cells first. Either way the screen ends as a full repaint draws it.
TEST_F(GridViewTest, ArrivalsWithinAFrameArePaintedOnceTogether)
{
    struct Row
    {
        const char *name;
        bool coveredByAPaint; // the view is painted whole right after the arrivals
    };
    const QList<Row> rows{{"repainted together", false}, {"taken up by a paint of the view", true}};
    const QList<int> inView = grid.visibleItems();
    ASSERT_GT(inView.size(), 8);
    const QList<int> arriving{inView.at(1), inView.at(6)};
    // Smaller than its place, so no fitted copy of its own comes after it.
    sheet.thumb = sheet.thumb.scaled(120, 80);
    // The fill log is a set and cannot tell one paint from two; this counts the viewport's paint
    // events themselves.
    EventCounter paints(grid.viewport(), {QEvent::Paint});
    // A busy machine may take longer than the frame to deliver the arrivals: such a round
    // shows nothing of the frame's batching, and is taken again.
    constexpr qint64 wellWithinAFrameMs = 12;
    constexpr int mostRounds = 50;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The loop repeats the whole setup until the arrivals were delivered in less than 12 ms.
        // It has no end condition of its own: it leaves through the break or, after 50 slow
        // rounds, through the assertion.
        for (int round = 1;; ++round) {
            sheet.loaded = QSet<int>(inView.cbegin(), inView.cend()) - QSet<int>(arriving.cbegin(), arriving.cend());
            grid.viewport()->repaint();
            ASSERT_TRUE(settled());
            sheet.loaded = std::nullopt;
            // A frame begins here: the arrivals that follow wait for its end.
            QElapsedTimer sinceTheFrameBegan;
            sinceTheFrameBegan.start();
            grid.viewport()->repaint();
            // Both logs are cleared after the repaint that opens the frame, so what they hold
            // later comes from the arrivals or from the covering paint.
            sheet.filled.clear();
            paints.count = 0;
            // Each in its own turn of the event loop, as the workers' results come.
            for (int item : arriving) {
                grid.reloadPictures({item});
                // Running the event loop here gives the grid the chance to paint after the first
                // arrival. A grid that did not hold it back would reach a count of 2.
                QCoreApplication::processEvents();
            }
            if (row.coveredByAPaint)
                grid.viewport()->repaint();
            if (sinceTheFrameBegan.elapsed() < wellWithinAFrameMs)
                break;
            ASSERT_LT(round, mostRounds) << "the arrivals never came within a frame";
            // A slow round may leave a repaint pending; it is let through here, so that it is not
            // counted in the next round.
            ASSERT_TRUE(settled());
        }
        // In the covered row the count is 1 already and this returns at once; in the other it
        // waits for the delayed repaint. The fill log is checked next, before settled() empties
        // it.
        ASSERT_TRUE(Wait::until([&] { return paints.count > 0; }));
        EXPECT_TRUE(sheet.filled.contains(QSet<int>(arriving.cbegin(), arriving.cend())));
        ASSERT_TRUE(settled());
        // Counted after a quiet spell, so a second paint that came late would show. In the covered
        // row this proves that the view's paint also cancelled the delayed one.
        EXPECT_EQ(paints.count, 1);
        const QImage arrived = screen();
        grid.viewport()->repaint();
        EXPECT_EQ(arrived, screen());
    }
}

TEST_F(GridViewTest, DraggingASelectedPhotoAsksTheDelegateFirst)
{
    grid.setSelection({2, 3});
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centre(3));
    // A move of 30 points is far enough to start a drag. The delegate is asked about the whole
    // selection, 2 and 3, and not just the photo under the mouse.
    send(QEvent::MouseMove, centre(3) + QPoint(0, 30), Qt::LeftButton);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre(3) + QPoint(0, 30));
    EXPECT_EQ(sheet.dragAsks, QList<QList<int>>({{2, 3}}));
    EXPECT_EQ(selection(), QSet<int>({2, 3})); // refused: nothing else happens
    EXPECT_TRUE(sheet.dataAsks.isEmpty());

    // Allowed, the delegate makes the drag's data.
    sheet.dragAllowed = true;
    // The selection survived the refused drag, so the second attempt starts from the same two
    // photos.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centre(3));
    send(QEvent::MouseMove, centre(3) + QPoint(0, 30), Qt::LeftButton);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre(3) + QPoint(0, 30));
    EXPECT_EQ(sheet.dataAsks, QList<QList<int>>({{2, 3}}));

    // Files dragged in from elsewhere are left to the grid's parent.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/card/IMG_1.JPG"))});
    QDragEnterEvent enter(centre(1), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(grid.viewport(), &enter);
    // An ignored event is what lets Qt offer the drag to the parent widget; accepting it here
    // would keep the files in the grid.
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(GridViewTest, APressOnThePillBesideTheStarsPopsTheClassMenu)
{
    // Ten points right of the fifth star and at the pill's middle height: on the pill but off the
    // stars, which would set a rating instead.
    const QPoint pill = grid.visualRect(1).topLeft()
        + QPointF(grid.cell(1).starRect(4).right() + 10, grid.cell(1).pillRect().center().y()).toPoint();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, pill);
    // The click returns while the menu is still open, so it can be looked up as the active popup.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 9);
    // An open popup takes the mouse input of the whole application, so it is closed before the
    // test goes on.
    menu->close();
    EXPECT_TRUE(selection().isEmpty());
}

TEST(FittedThumbs, ScalesOnAWorkerAndKeepsTheCopyForItsThumbnail)
{
    QPixmap thumbnail(400, 300);
    thumbnail.fill(Qt::darkCyan);
    FittedThumbs fitted;
    QList<int> ready;
    QObject::connect(&fitted, &FittedThumbs::ready, [&ready](int item) { ready.append(item); });

    // The first request returns nothing and starts the scaling. ready() names the item when the
    // copy is there, and the same request made again then returns it.
    EXPECT_EQ(fitted.fitted(7, thumbnail, QSize(200, 150), 1), std::nullopt);
    ASSERT_TRUE(Wait::until([&] { return !ready.isEmpty(); }));
    EXPECT_EQ(ready, QList<int>({7}));
    const std::optional<QPixmap> copy = fitted.fitted(7, thumbnail, QSize(200, 150), 1);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), QSize(200, 150));

    // Another thumbnail for the item, or another size, is fitted afresh.
    QPixmap other(400, 300);
    other.fill(Qt::red);
    EXPECT_EQ(fitted.fitted(7, other, QSize(200, 150), 1), std::nullopt);
    // Called while the red thumbnail may still be on a worker. The wait for idle lets that work
    // finish, and the count of 1 shows that its result was not announced.
    fitted.clear(); // results of fittings begun before are dropped
    ASSERT_TRUE(Wait::until([&] { return fitted.isIdle(); }));
    EXPECT_EQ(ready.size(), 1);
    EXPECT_EQ(fitted.fitted(7, other, QSize(100, 75), 1), std::nullopt);
    ASSERT_TRUE(Wait::until([&] { return ready.size() == 2; }));
    // An item can thus get a copy for a new thumbnail and a new size after clear(); the second
    // ready() belongs to this request.
    EXPECT_EQ(fitted.fitted(7, other, QSize(100, 75), 1)->size(), QSize(100, 75));
}

TEST(FittedThumbs, AScrollForgetsTheScreenNotYetHandedToWorkers)
{
    QPixmap thumbnail(400, 300);
    thumbnail.fill(Qt::darkCyan);
    FittedThumbs fitted;
    QList<int> ready;
    QObject::connect(&fitted, &FittedThumbs::ready, [&ready](int item) { ready.append(item); });

    // Requests made in a burst, as when a screen is painted. None can be returned at once, because
    // no copy exists yet.
    for (int item = 0; item < 40; ++item)
        EXPECT_EQ(fitted.fitted(item, thumbnail, QSize(200, 150), 1), std::nullopt);
    fitted.dropQueued();
    // Only the first few were handed over; they finish and are kept, the rest never start.
    ASSERT_TRUE(Wait::until([&] { return fitted.isIdle(); }));
    EXPECT_FALSE(ready.isEmpty());
    // At most eight of the forty had gone to workers, in the order of asking, so the items
    // announced are all below 8.
    EXPECT_LE(ready.size(), 8);
    for (int item : ready)
        EXPECT_LT(item, 8);
    // Item 39 was dropped before it started. It must not stay marked as requested: asking again
    // has to queue it anew, or its cell would wait for a copy that does not come.
    EXPECT_EQ(fitted.fitted(39, thumbnail, QSize(200, 150), 1), std::nullopt);
    ASSERT_TRUE(Wait::until([&] { return ready.contains(39); }));
}

// A data source that already holds copies fitted to the cells (as the image pipeline makes
// them on its worker), in a colour of their own.
class FittedSheet : public FakeSheet
{
public:
    using FakeSheet::FakeSheet;
    // Gives back a copy that suits the request exactly unless grow or ratioFactor is changed.
    // Those two spoil its size or its pixel ratio on purpose, and the green tells it from the blue
    // thumbnail.
    QPixmap fittedThumbnail(int item, QSize pixels, qreal ratio) override
    {
        asked.append({item, pixels});
        QPixmap copy(pixels + grow);
        copy.fill(Qt::green);
        copy.setDevicePixelRatio(ratio * ratioFactor);
        return copy;
    }

    QList<std::pair<int, QSize>> asked;
    QSize grow;
    qreal ratioFactor = 1;
};

TEST(GridViewFitted, ADataSourcesFittedCopyIsDrawnAtOnceWhenItFitsTheCell)
{
    struct Row
    {
        const char *name;
        QSize grow;
        qreal ratioFactor;
        bool drawn;
    };
    const Row rows[] = {
        {"exact-copy", QSize(0, 0), 1, true},
        {"a-pixel-too-wide", QSize(1, 0), 1, false},
        {"made-for-another-ratio", QSize(0, 0), 2, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new sheet and grid for each row, so a copy taken in one row cannot be drawn in the
        // next. The sheet comes first here too, to outlive the grid.
        FittedSheet sheet(8);
        sheet.grow = row.grow;
        sheet.ratioFactor = row.ratioFactor;
        GridView grid;
        grid.setDataSource(&sheet);
        grid.resize(1000 + grid.verticalScrollBar()->sizeHint().width(), 700);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.fitCells();
        const qreal ratio = grid.viewport()->devicePixelRatioF();
        // Works out the size the grid should ask for: the picture frame in device pixels, then the
        // largest size of the thumbnail's shape, 3 to 2, that fits into it.
        const QSize target = sheet.thumb.size().scaled((grid.cell(0).pictureFrame().size() * ratio).toSize(),
                                                       Qt::KeepAspectRatio);
        const QImage image = grid.viewport()->grab().toImage();
        const QPoint centre = grid.visualRect(0).topLeft() + grid.cell(0).pictureFrame().center().toPoint();
        EXPECT_TRUE(sheet.asked.contains(std::pair(0, target)));
        // In the two spoiled rows the grid asks for the copy but has to reject it, and the cell's
        // middle is not green.
        EXPECT_EQ(image.pixelColor(centre) == QColor(Qt::green), row.drawn);
    }
}

TEST_F(GridViewTest, ScreenReadersSeeTheCellsInViewWithTheirButtonsAndMarks)
{
    sheet.marked = {3};
    grid.setSelection({2});
    QAccessibleInterface *sheetInterface = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(sheetInterface, nullptr);
    EXPECT_EQ(sheetInterface->role(), QAccessible::List);
    // Four rows of four show in 700 points.
    ASSERT_EQ(sheetInterface->childCount(), 16);
    // A child's index counts from the first cell in view. The sheet is at its top, so here child 2
    // is also item 2.
    QAccessibleInterface *second = sheetInterface->child(2);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("IMG_2.JPG"));
    EXPECT_TRUE(second->state().selected);
    EXPECT_FALSE(sheetInterface->child(1)->state().selected);
    EXPECT_EQ(sheetInterface->indexOfChild(second), 2);
    EXPECT_EQ(second->parent(), sheetInterface);

    // Lists a cell's parts as role, name and help text, in the order a screen reader meets them,
    // so one comparison covers both which parts there are and their order.
    const auto parts = [](QAccessibleInterface *cell) {
        QList<std::tuple<QAccessible::Role, QString, QString>> result;
        for (int i = 0; i < cell->childCount(); ++i)
            result.append({cell->child(i)->role(), cell->child(i)->text(QAccessible::Name),
                           cell->child(i)->text(QAccessible::Help)});
        return result;
    };
    const QString summary = Provenance::Report(Provenance::State::invalid).summary();
    using Parts = QList<std::tuple<QAccessible::Role, QString, QString>>;
    EXPECT_EQ(parts(second), Parts()); // no marks, and the buttons hide until hovered
    EXPECT_EQ(parts(sheetInterface->child(3)),
              Parts({{QAccessible::Graphic, "Uploaded", "Uploaded"},
                     {QAccessible::Graphic, "Content Credentials", summary},
                     {QAccessible::Graphic, "Sent as a live request", "Sent as a live request"},
                     {QAccessible::Graphic, "Cropped", ""}}));

    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    // Under the mouse the four buttons take the place of the marks: the cell with four marks
    // before now lists buttons alone. The other cell stays without parts.
    send(QEvent::MouseMove, centre(3), Qt::NoButton);
    QAccessibleInterface *hovered = sheetInterface->child(3);
    EXPECT_EQ(parts(hovered), Parts({{QAccessible::Button, "Preview", ""},
                                     {QAccessible::Button, "Rotate Counter-Clockwise", "Rotate Counter-Clockwise"},
                                     {QAccessible::Button, "Rotate Clockwise", "Rotate Clockwise"},
                                     {QAccessible::Button, "Metadata (IPTC) Info", "Metadata (IPTC) Info"}}));
    EXPECT_EQ(parts(second), Parts());
    QAccessibleInterface *preview = hovered->child(0);
    EXPECT_EQ(preview->parent(), hovered);
    // Both rect() and childAt() use screen coordinates, so the button's own middle has to lead
    // back to the button.
    EXPECT_EQ(hovered->childAt(preview->rect().center().x(), preview->rect().center().y()), preview);
    // Pressing through accessibility must reach the same onPreview callback as a mouse click,
    // which the sheet's log shows.
    preview->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(sheet.previews, QList<int>({3}));

    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    // The children follow the scrolling: the last one is now photo 39.
    EXPECT_EQ(sheetInterface->child(sheetInterface->childCount() - 1)->text(QAccessible::Name),
              QStringLiteral("IMG_39.JPG"));
    // The interface fetched earlier still stands for photo 2 and reports it as out of view, rather
    // than passing to the cell that is now third on the screen.
    EXPECT_TRUE(second->state().offscreen);
}
