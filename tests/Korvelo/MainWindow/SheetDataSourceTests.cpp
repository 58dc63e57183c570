// The sheet's data source on its own: a real sheet of files and grid, and small fakes of
// the neighbours its cells' buttons reach, which note each call. The whole window's cells
// are tried in MainControllerDataSourceTests.cpp.
#include "Korvelo/MainWindow/SheetDataSource.h"

#include "Korvelo/ContactSheet/Grid/GridDelegate.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/MainWindow/Seams/Window/GridContextMenu.h"
#include "Korvelo/MainWindow/Seams/Window/InfoShowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/PhotoTurns.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownGrid.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "tests/Korvelo/MainWindow/FakeCellSelection.h"
#include "tests/Korvelo/MainWindow/FakeLoupeStepping.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"
#include "tests/support/PaintedRegion.h"
#include "tests/support/Wait.h"

#include <QTest>

#include <memory>

namespace {

// Every neighbour of the data source at once: the sheet and the grid are real, there is no
// picture loader, and the rest give what the test sets or note their calls.
class CellFakes : public ShownLibrary,
                  public ShownGrid,
                  public SheetPictures,
                  public GridDelegate,
                  public GridContextMenu,
                  public FakeLoupeStepping,
                  public FakeCellSelection,
                  public PhotoTurns,
                  public InfoShowing
{
public:
    // Nine places, one object: whichever neighbour a cell's button reaches, its call ends up in
    // the one `calls` list.
    SheetDataSource::Neighbours neighbours() { return {*this, *this, *this, *this, *this, *this, *this, *this, *this}; }

    // Filled by the fixture's SetUp(). library() gives a reference to this pointer, so a sheet put
    // here later is seen at the next call.
    std::shared_ptr<Library> shown;
    QStringList calls;

    void note(const QString &call) override { calls << call; }

    const std::shared_ptr<Library> &library() const override { return shown; }
    GridView *grid() const override { return m_grid.get(); }
    ImagePipeline *pipeline() const override { return nullptr; }
    QMenu *gridMenu(std::optional<int>) override { return nullptr; }


    // The turn itself is dropped: the entry tells which photos were turned and in what order, not
    // which way. Indexes 0 and 2 give "rotate 0 2".
    void rotate(const QList<int> &indexes, const std::function<Orientation(Orientation)> &) override
    {
        QStringList photos;
        for (int index : indexes)
            photos << QString::number(index);
        calls << "rotate " + photos.join(' ');
    }
    void showInfo() override { calls << "showInfo"; }

private:
    // The grid lives as long as the fakes, which outlive the data source that is given a bare
    // pointer to it.
    std::unique_ptr<GridView> m_grid = std::make_unique<GridView>();
};

class SheetDataSourceTest : public RoleSheetTest<CellFakes>
{
protected:
    void SetUp() override
    {
        // The base class opens the sheet and puts it into the fakes first, so the source already
        // has photos to count when it gets its grid.
        RoleSheetTest::SetUp();
        source.setGrid(fakes.grid());
    }

    // The cell showing the photo with that file name, filled by the data source.
    PMCellView cellOf(const QString &name)
    {
        PMCellView cell;
        // fillCell() takes a grid position, not a photo index, so the name is turned into an index
        // and the index into a position. The base's cellOf(int) is hidden by this overload, which
        // is why it is called by its qualified name throughout.
        source.fillCell(RoleSheetTest::cellOf(photo(name)), cell);
        return cell;
    }

    SheetDataSource source{fakes.neighbours()};
};

} // namespace

TEST_F(SheetDataSourceTest, EachCellOfTheSheetShowsItsPhoto)
{
    // Three photos with one cell each make three items.
    EXPECT_EQ(source.numberOfItems(), 3);
    EXPECT_EQ(cellOf("IMG_2.CR3").url, sheet->photos().at(photo("IMG_2.CR3")).url());
    // IMG_3 is named before IMG_1 on purpose, so that the order of the answer can't come from the
    // order of selecting.
    fakes.grid()->setSelection({RoleSheetTest::cellOf(photo("IMG_3.CR3")), RoleSheetTest::cellOf(photo("IMG_1.CR3"))});
    EXPECT_EQ(source.shownPhotosOfSelection(), (QList<int>{photo("IMG_1.CR3"), photo("IMG_3.CR3")})) << "in cell order";
}

// Presses each button of a freshly filled cell and checks the single call it leads to. The loupe
// is opened by grid position, while a turn names photo indexes.
TEST_F(SheetDataSourceTest, ACellsButtonsReachTheNeighboursThatCarryThem)
{
    struct Case
    {
        const char *name;
        QString photo;
        std::function<void(const PMCellView &)> press;
        QString call;
    };
    // IMG_2 is left out, so a turn on its cell turns it alone. IMG_3 is in, so a turn on its cell
    // takes IMG_1 along.
    fakes.selected = {photo("IMG_1.CR3"), photo("IMG_3.CR3")};
    const QList<Case> cases = {
        {"preview", "IMG_2.CR3", [](const PMCellView &cell) { cell.onPreview(); },
         QStringLiteral("showLoupe %1").arg(RoleSheetTest::cellOf(photo("IMG_2.CR3")))},
        {"a turn of its own photo", "IMG_2.CR3", [](const PMCellView &cell) { cell.onRotate(true); },
         QStringLiteral("rotate %1").arg(photo("IMG_2.CR3"))},
        {"a turn of every photo acted on", "IMG_3.CR3", [](const PMCellView &cell) { cell.onRotate(false); },
         QStringLiteral("rotate %1 %2").arg(photo("IMG_1.CR3")).arg(photo("IMG_3.CR3"))},
        {"info", "IMG_3.CR3", [](const PMCellView &cell) { cell.onInfo(); }, "showInfo"},
    };
    for (const Case &each : cases) {
        fakes.calls.clear();
        each.press(cellOf(each.photo));
        EXPECT_EQ(fakes.calls, QStringList{each.call}) << each.name;
    }
}

TEST_F(SheetDataSourceTest, InfoOnAPhotoNotSelectedSelectsItsCellAlone)
{
    fakes.selected = {photo("IMG_1.CR3")};
    // The photos the fake reports as selected and the grid's own selection are separate, so both
    // are set to IMG_1 to agree.
    fakes.grid()->setSelection({RoleSheetTest::cellOf(photo("IMG_1.CR3"))});
    cellOf("IMG_1.CR3").onInfo();
    // Info on a photo already selected leaves the selection as it was. Below, info on IMG_2
    // replaces it with that one cell.
    EXPECT_EQ(fakes.grid()->selectedItems(), QList<int>{RoleSheetTest::cellOf(photo("IMG_1.CR3"))});
    cellOf("IMG_2.CR3").onInfo();
    EXPECT_EQ(fakes.grid()->selectedItems(), QList<int>{RoleSheetTest::cellOf(photo("IMG_2.CR3"))});
    EXPECT_EQ(fakes.calls, (QStringList{"showInfo", "showInfo"}));
}

TEST_F(SheetDataSourceTest, ARatingWithTheOptionKeyRatesThePhotosActedOnWithTheClickedOne)
{
    fakes.selected = {photo("IMG_1.CR3")};
    // With the key, IMG_3 and the selected IMG_1 both get 4, though IMG_3 isn't selected. Without
    // it, the next line gives 2 to IMG_2 alone and IMG_1 keeps its 4.
    cellOf("IMG_3.CR3").onRate(4, true);
    cellOf("IMG_2.CR3").onRate(2, false);
    // The ratings are read without waiting for the files: the sheet has them in memory at once,
    // and TearDown() waits for the writes.
    for (const auto &[name, rating] : {std::pair{"IMG_1.CR3", 4}, {"IMG_2.CR3", 2}, {"IMG_3.CR3", 4}})
        EXPECT_EQ(sheet->photos().at(photo(name)).rating(), rating) << name;
}

// A thumbnail's arrival repaints the cell showing its photo now, wherever the sheet's
// groups have put it since the last arrival.
TEST_F(SheetDataSourceTest, AThumbnailsArrivalRepaintsTheCellNowShowingItsPhoto)
{
    struct Row
    {
        const char *name;
        std::function<void()> change;
    };
    // The rows build on each other: the second reverses the sheet and the third reverses it again,
    // so the photo returns to where it began.
    const QList<Row> rows{{"as opened", [] {}},
                          {"reversed", [this] { sheet->setReversed(!sheet->isReversed()); }},
                          {"back again", [this] { sheet->setReversed(!sheet->isReversed()); }}};
    GridView &grid = *fakes.grid();
    grid.resize(1000, 700);
    grid.show();
    // A widget gets no paint events until its window is exposed, so nothing below could be
    // measured before this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.fitCells();
    // The path is looked up once, as it stays the same while the photo's cell changes. The cell is
    // looked up anew in each round.
    const QString file = sheet->photos().at(photo("IMG_1.CR3")).url();
    PaintedRegion painted(grid.viewport());
    QList<int> cells;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        grid.reloadData();
        // Painting now and then clearing removes the trace of the reload, so that what is recorded
        // afterwards comes from the thumbnail alone.
        grid.viewport()->repaint();
        painted.clear();
        source.thumbReady(file);
        // An update is painted later from the event loop, so the test has to wait for it.
        ASSERT_TRUE(Wait::until([&] { return !painted.region().isEmpty(); }));
        const int cell = RoleSheetTest::cellOf(photo("IMG_1.CR3"));
        // The bounds of all that was painted must fit in the one cell. Repainting the whole
        // viewport, or the cell the photo had before, would fail here.
        EXPECT_TRUE(grid.visualRect(cell).contains(painted.region().boundingRect()));
        cells.append(cell);
    }
    // Guards the test itself: if reversing left the photo in place, a source that remembered old
    // cells would pass too.
    EXPECT_NE(cells.at(0), cells.at(1)) << "the groups did not move the photo";
}
