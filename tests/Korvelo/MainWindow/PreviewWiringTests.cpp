// The preview window's wiring on its own: a real sheet of files, grid and preview window,
// and small fakes of the neighbours it reaches, which note each call. The whole window's
// preview is tried in MainControllerPreviewTests.cpp.
#include "Korvelo/MainWindow/PreviewWiring.h"

#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/ShownCells.h"
#include "Korvelo/MainWindow/StackRatings.h"
#include "Korvelo/MainWindow/StatusLine.h"
#include "Korvelo/MainWindow/ThumbArrivals.h"
#include "Korvelo/MainWindow/ThumbTrimming.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MainWindow/FakeSheetWindow.h"

#include <QFileInfo>
#include <QLabel>

namespace {

// The window and the roles made before the wiring: the sheet, its grid and the preview
// window are real, the rest note their calls.
class WiringNeighbours : public FakeSheetWindow,
                       public GridDataSource,
                       public ShownCells,
                       public ThumbTrimming,
                       public ThumbArrivals,
                       public StackRatings,
                       public StatusLine
{
public:
    CullPace pace{where};

    PreviewWiring::Neighbours neighbours()
    {
        return {*this, *this, *this, *this, *this, *this, *this, pace, *this, [this] { calls << "showPreferences"; }};
    }

    int numberOfItems() const override { return shown ? int(shown->visible().size()) : 0; }
    void fillCell(int, PMCellView &) override {}
    QPixmap thumbnail(int) override { return {}; }
    QList<int> shownPhotosOfSelection() const override { return selection; }
    void dropThumbsOutOfView() override { calls << "dropThumbsOutOfView"; }
    void thumbReady(const QString &file) override { calls << QStringLiteral("thumbReady ") + file; }
    int insideRating(int) const override { return 0; }
    void updateStatus() override { calls << "updateStatus"; }
    void updateStatusSaying(const QString &said) override { calls << QStringLiteral("updateStatusSaying ") + said; }
};

class PreviewWiringTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        for (const char *stem : {"IMG_1", "IMG_2", "IMG_3"})
            raw(QString::fromLatin1(stem));
        fakes.shown = open();
        ASSERT_EQ(fakes.shown->visible().size(), 3);
        fakes.sheetGrid->setDataSource(&fakes);
    }
    void TearDown() override
    {
        fakes.sheetGrid->setDataSource(nullptr);
        LibraryTest::TearDown();
    }

    // The file of the photo at visible position `position`.
    QString urlAt(int position) const { return fakes.shown->photos().at(fakes.shown->visible().at(position)).url(); }
    QString nameAt(int position) const { return QFileInfo(urlAt(position)).fileName(); }

    WiringNeighbours fakes;
    PreviewWiring wiring{fakes.neighbours()};
};

// Select and Deselect change the grid's selection, refresh the status line and say in the
// preview window what they did, or that there was nothing to do.
TEST_F(PreviewWiringTest, SelectAndDeselectChangeTheSelectionAndSaySo)
{
    struct Case
    {
        QSet<int> before;
        bool select;
        QList<int> after;
        QString said;
    };
    const QList<Case> cases = {
        {{}, true, {1}, QStringLiteral("selected · 1 selected")},
        {{0, 1}, true, {0, 1}, QStringLiteral("is selected already · 2 selected")},
        {{1, 2}, false, {2}, QStringLiteral("deselected · 1 selected")},
        {{2}, false, {2}, QStringLiteral("isn't selected · 1 selected")},
    };
    fakes.where.keepAt(1, 0);
    for (const Case &c : cases) {
        fakes.sheetGrid->setSelection(c.before);
        fakes.calls.clear();
        if (c.select)
            wiring.previewSelect();
        else
            wiring.previewDeselect();
        EXPECT_EQ(fakes.sheetGrid->selectedItems(), c.after) << c.said.toStdString();
        EXPECT_EQ(fakes.calls, QStringList{"updateStatus"}) << c.said.toStdString();
        EXPECT_EQ(fakes.preview()->flashView()->text(), nameAt(1) + QLatin1Char(' ') + c.said);
        // The film strip is rebuilt along: every photo of the sheet, the current one marked.
        EXPECT_EQ(wiring.stripPositions(), (QList<int>{0, 1, 2}));
    }
}

// The loupe pictures kept around the current photo: it first, then its neighbours on
// both sides, each once and none past the sheet's ends.
TEST_F(PreviewWiringTest, TheRingHoldsTheCurrentPhotoAndItsNeighbours)
{
    const QList<std::pair<int, QList<int>>> cases = {
        {0, {0, 1, 2}},
        {1, {1, 2, 0}},
        {2, {2, 1, 0}},
    };
    for (const auto &[position, positions] : cases) {
        fakes.where.keepAt(position, 0);
        QList<QString> expected;
        for (const int at : positions)
            expected.append(urlAt(at));
        EXPECT_EQ(wiring.ring(), expected) << position;
    }
}

// Without a sheet the wiring leaves the selection and the strip alone.
TEST_F(PreviewWiringTest, WithoutASheetNothingChanges)
{
    fakes.sheetGrid->setSelection({0});
    fakes.shown.reset();
    wiring.previewSelect();
    wiring.rebuildStrip();
    EXPECT_EQ(fakes.sheetGrid->selectedItems(), QList<int>{0});
    EXPECT_TRUE(fakes.calls.isEmpty());
    EXPECT_TRUE(wiring.stripPositions().isEmpty());
    EXPECT_TRUE(wiring.ring().isEmpty());
}

} // namespace
