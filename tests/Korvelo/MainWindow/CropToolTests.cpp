// The crop tool on its own: a real sheet of files and preview window, and small fakes of
// the neighbours it reaches, which note each call. The whole window's crop tool is tried
// in MainControllerCropTests.cpp.
#include "Korvelo/MainWindow/CropTool.h"

#include "Korvelo/MainWindow/Seams/Loupe/ClippingControl.h"
#include "Korvelo/MainWindow/Seams/Loupe/ZoomedPicture.h"
#include "tests/Korvelo/MainWindow/FakeCellSelection.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"
#include "tests/Korvelo/MainWindow/FakeUserMessages.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"

namespace {

// Every neighbour of the crop tool at once: the shown sheet and the preview window are
// real, the rest note their calls.
class CropFakes : public FakeCullSheet,
                  public FakeCellSelection,
                  public FakeUserMessages,
                  public ZoomedPicture,
                  public ClippingControl
{
public:
    // One object stands in for all five neighbours, so the calls noted in any of these roles end
    // up in the same list, in the order they came.
    CropTool::Neighbours neighbours() { return {*this, *this, *this, *this, *this}; }

    QStringList calls;

    // Also takes what the fake bases report, such as the "red: " message a test below expects.
    void note(const QString &call) override { calls << call; }


    void dropHeldFull() override { calls << "dropHeldFull"; }
    // Both points are dropped: a test can tell that a zoom was asked for, but not where.
    void zoomIn(QPointF, std::optional<QPointF>) override { calls << "zoomIn"; }
    void dropPendingZoom() override { calls << "dropPendingZoom"; }

    // Stays 0 whatever setClippingSegment is given, as that call is only noted.
    int clippingSegment() const override { return 0; }
    void setClippingSegment(int) override { calls << "setClippingSegment"; }
    void refreshClipping() override { calls << "refreshClipping"; }
};

const Crop square{.top = 0.1, .left = 0.1, .bottom = 0.9, .right = 0.9};

class CropToolTest : public RoleSheetTest<CropFakes>
{
protected:
    // Which photos carry a crop, by index.
    QList<int> cropped() const
    {
        // Walks the sheet from its start, so the indices come out ascending in whatever order the
        // crops were set.
        QList<int> photos;
        for (int index = 0; index < fakes.shown->photos().size(); ++index)
            if (fakes.shown->photos().at(index).crop())
                photos << index;
        return photos;
    }

    // Declared in the derived class, so it is built after the fakes it is handed and destroyed
    // before them.
    CropTool crop{fakes.neighbours()};
};

} // namespace

TEST_F(CropToolTest, ACopiedCropIsPastedOnTheLoupesPhotoOrTheSelectedOnes)
{
    struct Case
    {
        const char *name;
        SheetPlace::Mode mode;
        QList<int> selected;
        QList<int> cropped;
        QStringList calls;
    };
    // In the loupe the selection {0, 1} is passed over for the current photo 2, which joins photo
    // 0's own crop: {0, 2}. In the grid the selected 1 and 2 join it: {0, 1, 2}.
    const QList<Case> cases = {
        {"the loupe", SheetPlace::Mode::loupe, {0, 1}, {0, 2}, {"refreshClipping"}},
        {"the grid", SheetPlace::Mode::grid, {1, 2}, {0, 1, 2}, {}},
    };
    for (const Case &each : cases) {
        // The cases share one sheet; without this, the first case's paste would leave photo 2
        // cropped for the second.
        fakes.shown->setCrop({1, 2}, std::nullopt);
        fakes.shown->setCrop({0}, square);
        fakes.where.setMode(SheetPlace::Mode::grid);
        fakes.where.setCurrentPhoto(0);
        crop.cropCopy();
        ASSERT_EQ(crop.copiedCrop(), square) << each.name;

        // Forgets what the setup and the copy noted, so that only the paste's calls are compared.
        fakes.calls.clear();
        fakes.where.setMode(each.mode);
        fakes.where.setCurrentPhoto(2);
        fakes.selected = each.selected;
        crop.cropPaste();
        EXPECT_EQ(cropped(), each.cropped) << each.name;
        EXPECT_EQ(fakes.calls, each.calls) << each.name;
    }
}

TEST_F(CropToolTest, APhotoWithoutACropHasNoneToCopyAndNothingIsPasted)
{
    fakes.where.setCurrentPhoto(1);
    crop.cropCopy();
    EXPECT_EQ(crop.copiedCrop(), std::nullopt);
    EXPECT_EQ(fakes.calls, QStringList{"red: This photo has no crop to copy."});

    // With three photos selected, an empty result can't be put down to an empty selection.
    fakes.selected = {0, 1, 2};
    crop.cropPaste();
    EXPECT_TRUE(cropped().isEmpty());
}

TEST_F(CropToolTest, ClearTakesTheCropsOffTheSelectedPhotos)
{
    // Photo 1 is cropped but left unselected, to show that clearing keeps to the selection.
    fakes.shown->setCrop({0, 1, 2}, square);
    fakes.selected = {2, 0};
    EXPECT_EQ(crop.opPhotosForCrop(), (QList<int>{0, 2})) << "in sheet order";
    crop.cropClear();
    EXPECT_EQ(cropped(), QList<int>{1});
}
