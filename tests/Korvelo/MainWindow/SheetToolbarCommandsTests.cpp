// The sheet toolbar's commands on their own: a real sheet of files, grid and toolbar, and
// small fakes of the window's other neighbours, which note each call. The whole window's
// toolbar is tried in MainControllerSheetsTests.cpp and MainControllerCullingTests.cpp.
#include "Korvelo/MainWindow/SheetToolbarCommands.h"

#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoSharing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPositions.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusSaying.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChanges.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "tests/Korvelo/MainWindow/FakeCellSelection.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"

#include <QPixmap>

#include <memory>

namespace {

// Every neighbour of the toolbar's commands at once: the shown sheet, its grid (one cell a
// photo) and the toolbar are real; the rest give what the test sets or note their calls.
class ToolbarFakes : public FakeCullSheet,
                     public GridDataSource,
                     public SheetPositions,
                     public CommandWindow,
                     public FakeCellSelection,
                     public StatusSaying,
                     public TabChanges,
                     public LoupeRefresh,
                     public PhotoSharing
{
public:
    // The views hold a plain pointer to the toolbar that m_toolbar owns. Member initialisers run
    // before this body, so the toolbar exists by now.
    ToolbarFakes() { m_views.toolbar = m_toolbar.get(); }
    // Eight slots for nine base classes: the grid alone uses the data source.
    SheetToolbarCommands::Neighbours neighbours() { return {*this, *this, *this, *this, *this, *this, *this, *this}; }

    // On unless a test turns it off, as the stacking test does to act as a user's run.
    bool selfTest = true;
    QStringList calls;

    // The hook through which the fakes this class is built on add to the same list, so that the
    // order of calls holds across all of them.
    void note(const QString &call) override { calls << call; }

    const std::shared_ptr<Library> &library() const override { return shown; }
    GridView *grid() const override { return m_grid.get(); }
    const MainWindowViews &views() const override { return m_views; }

    int numberOfItems() const override { return shown ? int(shown->groups().size()) : 0; }
    void fillCell(int, PMCellView &) override {}
    QPixmap thumbnail(int) override { return {}; }

    void rebuildPositions() override { calls << "rebuildPositions"; }

    // There is no window behind these commands, so code under test that asks for one gets null.
    QMainWindow *window() const override { return nullptr; }
    QWidget *keyWindow() override { return nullptr; }
    // Tasks are dropped without a note, so starting or ending one doesn't show in the lists the
    // tests compare.
    void showTask(const TaskRow &) override {}
    void endTask(const QString &) override {}
    bool selfTestRun() const override { return selfTest; }

    void updateStatus() override { calls << "updateStatus"; }
    void updateStatusAfterSearch(bool found) override
    {
        calls << QStringLiteral("updateStatusAfterSearch %1").arg(int(found));
    }
    void updateStatusSaying(const QString &said) override { calls << "said: " + said; }

    void replaceCurrentTab(std::shared_ptr<SheetTab>) override { calls << "replaceCurrentTab"; }
    void ingestFinished(const QStringList &) override { calls << "ingestFinished"; }
    // Only notes that a wait was asked for. The delay is ignored, so a test never has to sit
    // through it.
    void waitForStacksSoon(const std::shared_ptr<Library> &, std::chrono::milliseconds) override
    {
        calls << "waitForStacksSoon";
    }
    void updateTitle() override { calls << "updateTitle"; }

    void refreshLoupe() override { calls << "refreshLoupe"; }

    void sharePhotos(const std::optional<QList<int>> &, const std::optional<SocialCut> &, Tell) override
    {
        calls << "sharePhotos";
    }

private:
    std::unique_ptr<GridView> m_grid = std::make_unique<GridView>();
    std::unique_ptr<SheetToolbar> m_toolbar = std::make_unique<SheetToolbar>();
    MainWindowViews m_views;
};

// Starts each test from a known sort with an empty list of calls.
class SheetToolbarCommandsTest : public RoleSheetTest<ToolbarFakes>
{
protected:
    void SetUp() override
    {
        RoleSheetTest::SetUp();
        fakes.grid()->setDataSource(&fakes);
        // Puts the sheet in forward name order, whatever sort it had. The clearing below drops the
        // calls this makes, which would otherwise head each test's list.
        commands.setSort(SortMethod::filename, false);
        fakes.calls.clear();
    }

    SheetToolbarCommands commands{fakes.neighbours()};
};

} // namespace

TEST_F(SheetToolbarCommandsTest, ASortRegroupsAroundTheCurrentPhotoKeepingTheSelectionOrRefreshesTheLoupe)
{
    struct Case
    {
        const char *name;
        bool reverse;
        SheetPlace::Mode mode;
        QStringList order;
        // Cells in the order after the sort, not photo indexes: the same photo moves from one cell
        // to another.
        QList<int> selectedCells;
        QStringList calls;
    };
    const QStringList forward{"IMG_1.CR3", "IMG_2.CR3", "IMG_3.CR3"};
    const QStringList backward{"IMG_3.CR3", "IMG_2.CR3", "IMG_1.CR3"};
    // The grid and the loupe share the first two calls. They part at the last: the grid updates
    // the status, the loupe is refreshed.
    const QStringList inGrid{"rebuildPositions", "updateTitle", "updateStatus"};
    const QStringList inLoupe{"rebuildPositions", "updateTitle", "refreshLoupe"};
    // The selected IMG_1 is at cell 0 forward and cell 2 reversed; in the loupe the grid's
    // selection is left empty. The first and last cases ask for the order the sheet already has,
    // and the calls are made all the same.
    const QList<Case> cases{
        {"forward in the grid", false, SheetPlace::Mode::grid, forward, {0}, inGrid},
        {"reversed in the grid", true, SheetPlace::Mode::grid, backward, {2}, inGrid},
        {"reversed in the loupe", true, SheetPlace::Mode::loupe, backward, {}, inLoupe},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fakes.calls.clear();
        fakes.where.setMode(c.mode);
        // Set before each sort, which has to find this photo again: IMG_3 is at position 2 forward
        // and at 0 reversed.
        fakes.where.setCurrentPhoto(photo("IMG_3.CR3"));
        // The selection to keep is given as photos, while the grid's own is emptied. Cells found
        // selected afterwards can only have been put there by the sort.
        fakes.selected = {photo("IMG_1.CR3")};
        fakes.grid()->setSelection({});

        commands.setSort(SortMethod::filename, c.reverse);

        EXPECT_EQ(shownNames(*sheet), c.order);
        EXPECT_EQ(fakes.where.position(), c.order.indexOf("IMG_3.CR3"));
        EXPECT_EQ(fakes.grid()->selectedItems(), c.selectedCells);
        EXPECT_EQ(fakes.calls, c.calls);
    }
}

TEST_F(SheetToolbarCommandsTest, AFilterThatHidesEveryPhotoEmptiesTheGridLeavesTheLoupeAndSaysNothingMatched)
{
    // Starts in the loupe, so that leaving it shows as a call to showGrid.
    fakes.where.setMode(SheetPlace::Mode::loupe);
    // None of the three photos has five stars, so no group is left.
    commands.changeFilter([](SheetFilter &filter) { filter.stars = {5}; });

    EXPECT_TRUE(sheet->groups().isEmpty());
    // The positions are rebuilt before the grid is shown, and the 0 at the end says that nothing
    // was found.
    EXPECT_EQ(fakes.calls, (QStringList{"rebuildPositions", "showGrid", "updateStatusAfterSearch 0"}));

    // Opens the star filter again, which shows that the photos were only hidden and come back in
    // the same order.
    commands.changeFilter([](SheetFilter &filter) { filter.stars = SheetFilter::everyStar(); });
    EXPECT_EQ(shownNames(*sheet), (QStringList{"IMG_1.CR3", "IMG_2.CR3", "IMG_3.CR3"}));
    // The list wasn't cleared in between, so only its end is compared.
    EXPECT_EQ(fakes.calls.last(), "updateStatusAfterSearch 1");
}

TEST_F(SheetToolbarCommandsTest, StacksAskedForWaitForTheStackingOnlyOutsideASelfTest)
{
    for (const bool selfTest : {true, false}) {
        SCOPED_TRACE(selfTest ? "self-test" : "user");
        fakes.calls.clear();
        fakes.selfTest = selfTest;
        // Unstacks first, so that the next call is a real change: the second pass would otherwise
        // begin with the sheet the first one left stacked.
        commands.setStacked(false, false);

        commands.setStacked(true, false);

        EXPECT_TRUE(sheet->isStacked());
        // Both kinds of run end up stacked; the wait is asked for only when this isn't a
        // self-test.
        EXPECT_EQ(fakes.calls.contains("waitForStacksSoon"), !selfTest);
    }
}
