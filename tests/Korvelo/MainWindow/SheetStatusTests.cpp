// The status line on its own: a real sheet of files, a real grid and status bar, and small
// fakes of the neighbours it reads and refreshes, which note each call. The whole window's
// status line is tried in MainControllerStatusTests.cpp.
#include "Korvelo/MainWindow/SheetStatus.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/Seams/Window/BackupStatusLine.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"
#include "Korvelo/MainWindow/Seams/Sheet/ProjectViewShowing.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferencePicture.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPlace.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownGrid.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Window/WindowViews.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "tests/Korvelo/MainWindow/FakeCellSelection.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"

#include <QFileInfo>
#include <QPushButton>

#include <memory>

namespace {

// Every neighbour of the status line at once: the sheet, the grid and the bar are real,
// the rest give what the test sets or note their calls.
class StatusFakes : public ShownLibrary,
                       public ShownGrid,
                       public WindowViews,
                       public FakeCellSelection,
                       public CommandTargets,
                       public BackupStatusLine,
                       public LoupeRefresh,
                       public ReferencePicture,
                       public ProjectViewShowing
{
public:
    // The members are built before this body runs, so the bar exists by now although it is
    // declared further down. The views hold only a bare pointer; `m_bar` owns the bar.
    StatusFakes() { m_views.statusBar = m_bar.get(); }

    // `where` is passed as itself: the place in the sheet is a real SheetPlace that the tests
    // move, not a fake.
    SheetStatus::Neighbours neighbours() { return {*this, *this, *this, where, *this, *this, *this, *this, *this, *this}; }

    std::shared_ptr<Library> shown;
    SheetPlace where;
    QList<int> targets;
    std::optional<int> reference;
    std::optional<Project> project;
    QStringList calls;

    void note(const QString &call) override { calls << call; }

    const std::shared_ptr<Library> &library() const override { return shown; }
    GridView *grid() const override { return m_grid.get(); }
    const MainWindowViews &views() const override { return m_views; }


    QList<int> opPhotos() const override { return targets; }
    // Gives the targets even when there are none, and drops the message, so a caller is never
    // turned away here.
    std::optional<QList<int>> needPhotos(const QString &) override { return targets; }
    QList<Variables::Context> contexts(const QList<int> &) const override { return {}; }

    void refreshBackupStatus() override { calls << "refreshBackupStatus"; }
    void refreshLoupe() override { calls << "refreshLoupe"; }
    std::optional<int> referencePhoto() override { return reference; }
    void forgetHeldFull() override { calls << "forgetHeldFull"; }
    void refreshReference() override { calls << "refreshReference"; }
    std::optional<Project> projectViewShowing() const override { return project; }

private:
    std::unique_ptr<GridView> m_grid = std::make_unique<GridView>();
    std::unique_ptr<SheetStatusBar> m_bar = std::make_unique<SheetStatusBar>();
    MainWindowViews m_views;
};

// Two spaces on each side of the dot. The line without a sheet, "Smith Wedding · choose a
// folder…", has only one on each side and so is written out in its test.
const QString statusSeparator = QStringLiteral("  \u00B7  ");

class SheetStatusTest : public RoleSheetTest<StatusFakes>
{
protected:
    // The sheet shows only where a test says so.
    void SetUp() override
    {
        RoleSheetTest::SetUp();
        // `sheet` still holds the library, so a test can show it later, and TearDown() waits on
        // `sheet` rather than on this pointer.
        fakes.shown = nullptr;
    }

    // Built before SetUp() runs and kept through the test, so it must read the fakes anew for each
    // line it makes.
    SheetStatus status{fakes.neighbours()};
};

} // namespace

TEST_F(SheetStatusTest, WithoutASheetTheLineNamesTheProjectWhosePanelShows)
{
    EXPECT_EQ(status.statusLine(), "No folder open");
    // The project stands in for a sheet only while none shows, so `fakes.shown` stays null here.
    fakes.project = Project{.name = "Smith Wedding"};
    EXPECT_EQ(status.statusLine(), QStringLiteral("Smith Wedding \u00B7 choose a folder to open, or put a card in"));
}

TEST_F(SheetStatusTest, TheLineSaysWhatIsSelectedOfWhatShows)
{
    struct Case
    {
        QList<int> selected;
        // Only the start is compared, as more may follow. The files are tiny, so their sizes add
        // up to 0.0 MB.
        QString begins;
    };
    const QList<Case> cases = {
        {{}, "Nothing selected" + statusSeparator + "All 3 photos showing"},
        {{0, 2}, "2 selected (0.0 MB)" + statusSeparator + "All 3 photos showing"},
        {{1}, "1 selected (0.0 MB)" + statusSeparator + "All 3 photos showing"},
    };
    fakes.shown = sheet;
    for (const Case &each : cases) {
        fakes.selected = each.selected;
        const QString line = status.statusLine();
        EXPECT_TRUE(line.startsWith(each.begins)) << line.toStdString();
        // Checks both ways: the line ends in the name of photo 1 when it alone is selected, and
        // must not when nothing or the pair {0, 2} is.
        EXPECT_EQ(line.endsWith(QFileInfo(sheet->photos().at(1).url()).fileName()), each.selected == QList<int>{1})
            << "a lone photo's path ends the line: " << line.toStdString();
    }
}

TEST_F(SheetStatusTest, ASearchThatFoundNothingIsSaidUntilTheNextChange)
{
    fakes.shown = sheet;
    status.updateStatusAfterSearch(false);
    // The search's message is put before the usual line and doesn't replace it. An ordinary update
    // then drops it.
    EXPECT_TRUE(status.statusLine().startsWith("No photos match" + statusSeparator + "Nothing selected"));
    status.updateStatus();
    EXPECT_TRUE(status.statusLine().startsWith("Nothing selected"));
}

TEST_F(SheetStatusTest, AnUpdateHandsTheFirstTargetToTheCredentialsPanel)
{
    QStringList handed;
    status.onCredentialsPhoto = [&](const QString &photo) { handed << photo; };
    // Photo 2 stands first though its index is the higher, so the path handed on shows that the
    // order of the targets counts.
    fakes.targets = {2, 0};
    // A target is an index into the sheet shown. Without a sheet there is no path to hand on, so
    // the function must not be called.
    status.updateStatus();
    EXPECT_TRUE(handed.isEmpty()) << "no sheet shows";

    fakes.shown = sheet;
    status.updateStatus();
    EXPECT_EQ(handed, QStringList{sheet->photos().at(2).url()});
}

TEST_F(SheetStatusTest, ARefreshRebuildsTheBackupPartThenTheBar)
{
    fakes.shown = sheet;
    status.refreshStatus();
    // The refresh asks for the backup part exactly once. The checks below then show that the bar
    // was filled too.
    EXPECT_EQ(fakes.calls, QStringList{"refreshBackupStatus"});
    const SheetStatusBar &bar = *fakes.views().statusBar;
    // The tooltip is compared because it holds the line in full, while the label may shorten the
    // text it shows.
    EXPECT_EQ(bar.text()->toolTip(), status.statusLine());
    // isHidden() is asked because the bar itself is never shown: isVisible() would be false for
    // any of its children, hidden or not.
    EXPECT_TRUE(bar.showAll()->isHidden()) << "no filter narrows the sheet";
}

// Photo 1 changes in each case. The loupe is refreshed if it stands on that photo's position and
// the reference pane if it holds that photo, independently of each other.
TEST_F(SheetStatusTest, AChangedPhotoRefreshesTheLoupeAndTheReferencePaneShowingIt)
{
    struct Case
    {
        const char *name;
        SheetPlace::Mode mode;
        int position;
        std::optional<int> reference;
        QStringList calls;
    };
    // In the first case both position and reference match, yet nothing is refreshed, as the grid
    // shows and not the loupe. In the last, position 0 and reference 0 both belong to other
    // photos.
    const QList<Case> cases = {
        {"the grid", SheetPlace::Mode::grid, 2, 1, {}},
        {"the loupe on it", SheetPlace::Mode::loupe, 2, std::nullopt, {"refreshLoupe"}},
        {"the reference", SheetPlace::Mode::loupe, 0, 1, {"refreshReference"}},
        {"both", SheetPlace::Mode::loupe, 2, 1, {"refreshLoupe", "refreshReference"}},
        {"another photo", SheetPlace::Mode::loupe, 0, 0, {}},
    };
    fakes.shown = sheet;
    // Photo 1 is put at position 2, so its index and its position differ. Mixing them up would
    // fail the cases: the loupe is on it at position 2, while the reference names it by index 1.
    fakes.where.setVisiblePositions({{sheet->photos().at(1).url(), 2}});
    for (const Case &each : cases) {
        fakes.calls.clear();
        fakes.where.setMode(each.mode);
        fakes.where.enterGroup(each.position);
        fakes.reference = each.reference;
        status.photoChanged(1);
        EXPECT_EQ(fakes.calls, each.calls) << each.name;
    }
}
