/*
 * Checks the crop frame's arithmetic without any window: dragging, wheel zooming and the placing
 * of picture and frame on screen. A placement's x and y are fractions of the room the frame has to
 * move in, 0 and 1 being the two edges, so the expected values follow from the picture's size less
 * the frame's. The drag and wheel tests run over tables of cases.
 */
#include "Korvelo/SocialCrop/CropGeometry.h"

#include <gtest/gtest.h>

namespace {

const SocialSize feed{QStringLiteral("Feed"), 1080, 1350};
const SocialSize square{QStringLiteral("Square"), 1080, 1080};

struct DragCase
{
    const char *what;
    SocialSize size;
    QSizeF picture;
    FramePlacement start;
    // The whole movement since the drag began, applied to start, not a step since the last event.
    QPointF translation; // view points, at one point per pixel
    FramePlacement expected;
};

class CropDrag : public testing::TestWithParam<DragCase>
{
};

TEST_P(CropDrag, TheFrameFollowsThePointerAndStopsAtTheEdges)
{
    const DragCase &c = GetParam();
    const FramePlacement moved = CropGeometry::dragged(c.start, c.size, c.picture, 1.0, c.translation);
    EXPECT_DOUBLE_EQ(moved.x, c.expected.x) << c.what;
    EXPECT_DOUBLE_EQ(moved.y, c.expected.y) << c.what;
    EXPECT_DOUBLE_EQ(moved.zoom, c.expected.zoom) << c.what;
}

// A square frame on 1500 x 1000 is 1000 pixels wide, which leaves 500 sideways and none up or
// down: 125 / 500 moves x from 0.5 to 0.75, and the 400 downwards does nothing. At zoom 2 the feed
// frame is 540 wide on a 1080 picture, so 135 / 540 also adds 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropDrag,
    testing::Values(
        DragCase{"a photo of the size's own shape at zoom 1 does not move", feed, {1080, 1350}, {0.5, 0.5, 1},
                 {200, -300}, {0.5, 0.5, 1}},
        DragCase{"zoomed in, the same photo moves", feed, {1080, 1350}, {0.5, 0.5, 2}, {135, 0}, {0.75, 0.5, 2}},
        DragCase{"a landscape photo under a square frame moves sideways only", square, {1500, 1000},
                 {0.5, 0.5, 1}, {125, 400}, {0.75, 0.5, 1}},
        DragCase{"far past the left edge it stays against it", square, {1500, 1000}, {0.5, 0.5, 1}, {-5000, 0},
                 {0, 0.5, 1}},
        DragCase{"far past the bottom edge it stays against it", feed, {1080, 1350}, {0.5, 0.5, 2}, {0, 9000},
                 {0.5, 1, 2}},
        DragCase{"back from past the edge within the same drag it moves again", square, {1500, 1000},
                 {0.5, 0.5, 1}, {-50, 0}, {0.4, 0.5, 1}}));

TEST(CropDragScale, TheTranslationCountsInPicturePixelsAtTheShownScale)
{
    // Shown at half size, 50 points are 100 pixels of the 500 pixels of room.
    const FramePlacement moved = CropGeometry::dragged({0.5, 0.5, 1}, square, {1500, 1000}, 0.5, {50, 0});
    EXPECT_DOUBLE_EQ(moved.x, 0.7);
}

struct WheelCase
{
    const char *what;
    double zoom;
    QPoint pixelDelta;
    QPoint angleDelta;
    double expected;
};

class CropWheel : public testing::TestWithParam<WheelCase>
{
};

TEST_P(CropWheel, EachStepZoomsByTwoHundredthsWithinOneAndFour)
{
    const WheelCase &c = GetParam();
    const FramePlacement zoomed =
        CropGeometry::zoomed({0.2, 0.7, c.zoom}, CropGeometry::wheelSteps(c.pixelDelta, c.angleDelta));
    // A tolerance, since adding steps of 0.02 need not give the exact decimal; x and y must come
    // through untouched.
    EXPECT_NEAR(zoomed.zoom, c.expected, 1e-12) << c.what;
    EXPECT_EQ(zoomed.x, 0.2);
    EXPECT_EQ(zoomed.y, 0.7);
}

// An angle of 120 is one step, and so are 10 pixels. The touchpad case gives both deltas, and the
// pixels win: an angle of 80 alone would add less than 0.02. Ten notches from 3.99 would reach
// 4.19 and are held at 4.
INSTANTIATE_TEST_SUITE_P(Cases, CropWheel,
                         testing::Values(WheelCase{"one notch of a mouse wheel", 1.5, {}, {0, 120}, 1.52},
                                         WheelCase{"a touchpad's 10 pixels", 1.5, {0, 10}, {0, 80}, 1.52},
                                         WheelCase{"3.99 and a step reach 4", 3.99, {}, {0, 120}, 4},
                                         WheelCase{"past 4 it stays 4", 3.99, {}, {0, 1200}, 4},
                                         WheelCase{"1 and a step back stays 1", 1, {}, {0, -120}, 1}));

TEST(CropShown, ThePictureIsFittedAndCentredAndTheFrameDrawnOverIt)
{
    const QRectF shown = CropGeometry::shown({900, 600}, {1500, 1000});
    EXPECT_EQ(shown, QRectF(0, 0, 900, 600));
    // The height limits here: 600 / 2000 is 0.3, so the width is 300 and 300 is left free on each
    // side.
    const QRectF tall = CropGeometry::shown({900, 600}, {1000, 2000});
    EXPECT_EQ(tall, QRectF(300, 0, 300, 600));
    // A picture without width gives an empty rectangle.
    EXPECT_TRUE(CropGeometry::shown({900, 600}, {0, 2000}).isEmpty());
    // A square frame centred on a 3:2 picture shown at 0.6 points per pixel.
    EXPECT_EQ(CropGeometry::frameOnScreen(shown, {1500, 1000}, square, FramePlacement::centre()),
              QRectF(150, 0, 600, 600));
    // One pixel wide and ten thousand high: the frame stays within the picture.
    const QRectF thin = CropGeometry::shown({900, 600}, {1, 10000});
    // The picture is drawn 0.06 wide, so a 1080 x 1350 frame across it is 0.075 high, far below
    // the 600 of the picture. The width is compared with a tolerance because of such fractions.
    const QRectF thinFrame = CropGeometry::frameOnScreen(thin, {1, 10000}, feed, FramePlacement::centre());
    EXPECT_NEAR(thinFrame.width(), thin.width(), 1e-9);
    EXPECT_LT(thinFrame.height(), thin.height());
}

} // namespace
