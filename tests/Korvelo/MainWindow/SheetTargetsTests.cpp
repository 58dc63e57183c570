// What a command acts on and the Select menu, on their own: a real sheet of files and
// grid, and small fakes of the window's neighbours, which note each call. The whole
// window's Select menu is tried in MainControllerSelectionTests.cpp.
#include "Korvelo/MainWindow/SheetTargets.h"

#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/Seams/Window/MessageWindows.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusSaying.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"
#include "tests/Korvelo/MainWindow/FakeUserMessages.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"

#include <QPixmap>

#include <memory>

namespace {

// Every neighbour of the targets at once: the shown sheet and its grid, one cell a group,
// are real; the rest give what the test sets or note their calls. A self-test run: no
// alert is shown.
class TargetFakes : public FakeCullSheet,
                    public GridDataSource,
                    public KeyTargets,
                    public MessageWindows,
                    public FakeUserMessages,
                    public StatusSaying
{
public:
    // Five slots for six base classes: the data source is there for the grid, not for the targets.
    SheetTargets::Neighbours neighbours() { return {*this, *this, *this, *this, *this}; }

    bool keysOnLoupe = false;
    QStringList calls;

    void note(const QString &call) override { calls << call; }

    GridView *grid() const override { return m_grid.get(); }
    // The qualified name picks the base class's answer; a plain call would come back to this
    // method without end.
    PreviewWindow *previewIfMade() const override { return FakeCullSheet::previewIfMade(); }

    // One cell a group, and none while no sheet is shown, so the grid can ask at any time.
    int numberOfItems() const override { return shown ? int(shown->groups().size()) : 0; }
    void fillCell(int, PMCellView &) override {}
    QPixmap thumbnail(int) override { return {}; }

    bool previewKey() const override { return keysOnLoupe; }
    QList<int> keyTargets() const override { return {}; }

    QMainWindow *window() const override { return nullptr; }
    bool selfTestRun() const override { return true; }

    void updateStatus() override { calls << "updateStatus"; }
    // The flag is noted as 1 or 0.
    void updateStatusAfterSearch(bool found) override { calls << QStringLiteral("updateStatusAfterSearch %1").arg(int(found)); }
    void updateStatusSaying(const QString &said) override { calls << "said: " + said; }

private:
    std::unique_ptr<GridView> m_grid = std::make_unique<GridView>();
};

// Puts the fakes' grid over the base class's sheet, so that cells and photos can be matched by
// file name.
class SheetTargetsTest : public RoleSheetTest<TargetFakes>
{
protected:
    void SetUp() override
    {
        // The base class goes first: until a sheet is shown, the data source answers that there
        // are no cells.
        RoleSheetTest::SetUp();
        fakes.grid()->setDataSource(&fakes);
    }

    // Goes from a file name to its photo's index, and from that to its cell. This overload hides
    // the base class's one, hence the qualified call.
    int cellOf(const QString &name) const { return RoleSheetTest::cellOf(photo(name)); }

    // Can be made from the fakes at once, as they belong to the base class and are built before
    // this member.
    SheetTargets targets{fakes.neighbours()};
};

} // namespace

TEST_F(SheetTargetsTest, ACommandActsOnTheLoupesPhotoWhenKeysAddressItElseOnTheSelection)
{
    // Selected as 3 then 1, to show below that the answer follows the cells and not the order of
    // selecting. Two cells at once update the status once.
    targets.selectCells({cellOf("IMG_3.CR3"), cellOf("IMG_1.CR3")});
    EXPECT_EQ(fakes.calls, QStringList{"updateStatus"});
    // A photo outside the selection, so each answer shows which of the two it came from.
    fakes.where.setCurrentPhoto(photo("IMG_2.CR3"));

    EXPECT_EQ(targets.opPhotos(), (QList<int>{photo("IMG_1.CR3"), photo("IMG_3.CR3")})) << "in cell order";
    fakes.keysOnLoupe = true;
    EXPECT_EQ(targets.opPhotos(), QList<int>{photo("IMG_2.CR3")});
    // With keys on the loupe but no photo in it the answer is empty: it doesn't fall back to the
    // two cells still selected.
    fakes.where.setCurrentPhoto(std::nullopt);
    EXPECT_TRUE(targets.opPhotos().isEmpty());
}

TEST_F(SheetTargetsTest, WithoutPhotosToActOnTheUserIsToldToSelectSomeFirst)
{
    QStringList alerts;
    // Takes the alert's place and keeps its two texts joined by a space, so that one string checks
    // both.
    fakes.runner = [&](const Alert &alert) {
        alerts << alert.message + " " + alert.informative;
        return 0;
    };
    // No photos means nullopt, not an empty list, and the caller's word ends up in the alert's
    // second sentence.
    EXPECT_EQ(targets.needPhotos("rename"), std::nullopt);
    EXPECT_EQ(alerts, QStringList{"No photos selected Select the photos to rename first."});

    targets.selectCells({cellOf("IMG_2.CR3")});
    EXPECT_EQ(targets.needPhotos("rename"), QList<int>{photo("IMG_2.CR3")});
    // Still the one alert from before: with a photo selected nothing is asked.
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(SheetTargetsTest, SelectingWhereAPhotoPassesLeavesTheLoupeAndSaysWhenNoneDoes)
{
    struct Case
    {
        const char *name;
        SheetPlace::Mode mode;
        bool keysOnLoupe;
        QString passing;
        QList<int> selected;
        QStringList calls;
    };
    // In the last case IMG_3 would match, but the keys are on the loupe, so the selection stays at
    // IMG_1 and no call is made. From the loupe without its keys, the grid is shown before the
    // status is updated.
    const QList<Case> cases = {
        {"a match", SheetPlace::Mode::grid, false, "IMG_2.CR3", {cellOf("IMG_2.CR3")}, {"updateStatus"}},
        {"none", SheetPlace::Mode::grid, false, "none", {}, {"said: None passes"}},
        {"from the loupe", SheetPlace::Mode::loupe, false, "IMG_3.CR3", {cellOf("IMG_3.CR3")},
         {"showGrid", "updateStatus"}},
        {"keys on the loupe", SheetPlace::Mode::loupe, true, "IMG_3.CR3", {cellOf("IMG_1.CR3")}, {}},
    };
    for (const Case &each : cases) {
        // Each case starts with IMG_1 selected. That is how "none" shows that a search without a
        // match empties the selection instead of leaving it.
        fakes.grid()->setSelection({cellOf("IMG_1.CR3")});
        fakes.calls.clear();
        fakes.where.setMode(each.mode);
        fakes.keysOnLoupe = each.keysOnLoupe;
        // Matches on the end of the path, so "none" fits no file and brings out the words given
        // for that.
        targets.selectWhere([&](const Photo &shown) { return shown.url().endsWith(each.passing); }, QStringLiteral("None passes"));
        EXPECT_EQ(fakes.grid()->selectedItems(), each.selected) << each.name;
        EXPECT_EQ(fakes.calls, each.calls) << each.name;
    }
}
