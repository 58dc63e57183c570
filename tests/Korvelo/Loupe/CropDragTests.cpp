/*
 * Checks the arithmetic of the crop tool: what a pointer drag makes of a crop, and how a drawn
 * line levels the picture. Crops are fractions of the picture with y down, whereas pointer
 * positions and the frame are in points with y up, so vertical signs flip between the two. Table
 * rows drive CropDrag::begin() and update(), or levelAngle(), and single tests cover the choice of
 * drag and the CropGeometry helpers.
 */
#include "Korvelo/Loupe/CropDrag.h"

#include "Korvelo/Loupe/CropGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 600 by 400 fit around (400, 334); the crop (0.25, 0.25, 0.5, 0.5) stands as the frame
// x 250...550, y 234...434 (y up: its top edge on screen is y 434).
const QRectF quarterCrop(0.25, 0.25, 0.5, 0.5);

// One drag from press to to, both in points; start and expected are crops in fractions. An empty
// angle means that the drag must report none, which is not the same as reporting 0.
struct DragCase
{
    const char *name;
    QRectF start;
    QPointF press;
    QPointF to;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    std::optional<double> aspect;
    // When true, Shift drops the kept aspect. When false, the sides are free until Shift is held,
    // which then keeps the chosen aspect or, without one, that of the current crop.
    bool shiftFrees = true;
    QRectF expected;
    std::optional<double> angle;
};

class Dragging : public testing::TestWithParam<DragCase>
{
};

TEST_P(Dragging, ReachesTheCropOfTheTable)
{
    const DragCase &row = GetParam();
    CropDrag::Setting setting;
    setting.fit = QSizeF(600, 400);
    setting.centre = QPointF(400, 334);
    setting.pictureFrame = QSizeF(600, 400);
    setting.cropAspect = row.aspect;
    setting.shiftFreesCrop = row.shiftFrees;
    // The frame comes from the same fit and centre that update() gets, so that press and frame lie
    // in one coordinate system.
    const QRectF frame = CropGeometry::toolFrame(row.start, setting.fit, setting.centre);
    const CropDrag drag = CropDrag::begin(row.press, row.start, 0, frame, false);
    const std::optional<CropDrag::Reached> reached = drag.update(row.to, row.modifiers, setting);
    ASSERT_TRUE(reached);
    EXPECT_NEAR(reached->rect.x(), row.expected.x(), 1e-4);
    EXPECT_NEAR(reached->rect.y(), row.expected.y(), 1e-4);
    EXPECT_NEAR(reached->rect.width(), row.expected.width(), 1e-4);
    EXPECT_NEAR(reached->rect.height(), row.expected.height(), 1e-4);
    ASSERT_EQ(reached->angle.has_value(), row.angle.has_value());
    if (row.angle) {
        EXPECT_DOUBLE_EQ(*reached->angle, *row.angle);
    }
    // Whatever the expected numbers say, the crop reached must lie inside the picture at the angle
    // reached.
    EXPECT_TRUE(CropGeometry::fits(reached->rect, reached->angle.value_or(0), setting.pictureFrame));
}

// The whole 600 by 400 picture turned by 45 degrees holds it scaled by 200.5 / (500 × √½).
const double k45 = 200.5 / (500 * std::sqrt(0.5));

INSTANTIATE_TEST_SUITE_P(
    Table, Dragging,
    testing::Values(
        // Grabbed 2 points inside the top-left corner; the right and bottom edges stay.
        DragCase{"cornerResizesBothWays", quarterCrop, {252, 432}, {202, 482}, {}, {}, true,
                 {0.75 - 400 / 600.0, 0, 400 / 600.0, 0.75}, {}},
        DragCase{"resizingToNothingStopsAtTheFloor", quarterCrop, {550, 334}, {400, 334}, {}, {}, true,
                 {0.25, 0.25, 0.02, 0.5}, {}},
        DragCase{"keptAspect", quarterCrop, {550, 334}, {580, 334}, {}, 1.5, true, {0.25, 0.2, 0.6, 0.6}, {}},
        DragCase{"shiftFreesTheKeptAspect", quarterCrop, {550, 334}, {580, 334}, Qt::ShiftModifier, 1.5, true,
                 {0.25, 0.25, 0.6, 0.5}, {}},
        DragCase{"lockedShiftKeepsTheCurrentAspect", quarterCrop, {550, 334}, {580, 334}, Qt::ShiftModifier, {},
                 false, {0.25, 0.2, 0.6, 0.6}, {}},
        DragCase{"lockedWithoutShiftIsFree", quarterCrop, {550, 334}, {580, 334}, {}, {}, false,
                 {0.25, 0.25, 0.6, 0.5}, {}},
        DragCase{"lockedShiftKeepsAChosenAspect", quarterCrop, {550, 334}, {580, 334}, Qt::ShiftModifier, 1.5, false,
                 {0.25, 0.2, 0.6, 0.6}, {}},
        DragCase{"altResizesAboutTheCentre", quarterCrop, {550, 334}, {580, 334}, Qt::AltModifier, {}, true,
                 {0.2, 0.25, 0.6, 0.5}, {}},
        DragCase{"bottomEdgeKeepsTheTop", quarterCrop, {400, 236}, {400, 214}, {}, {}, true, {0.25, 0.25, 0.5, 0.61}, {}},
        DragCase{"movingFollowsThePointer", quarterCrop, {400, 334}, {340, 374}, {}, {}, true,
                 {0.35, 0.35, 0.5, 0.5}, {}},
        DragCase{"movingStopsAtTheEdge", quarterCrop, {400, 334}, {-200, 334}, {}, {}, true, {0.5, 0.25, 0.5, 0.5}, {}},
        // A quarter turn counter-clockwise stops at -45 degrees, the crop shrunk about the
        // centre to fit.
        DragCase{"turningStopsAt45AndShrinks", CropGeometry::whole, {750, 334}, {400, 734}, {}, {}, true,
                 {0.5 - k45 / 2, 0.5 - k45 / 2, k45, k45}, -45.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CropDrag, APressWithCtrlDrawsALevelLineThatChangesNoCropUntilItEnds)
{
    const QRectF frame(250, 234, 300, 200);
    const CropDrag drag = CropDrag::begin(QPointF(400, 334), quarterCrop, 0, frame, true);
    EXPECT_TRUE(drag.is<CropDrag::Level>());
    // A level line has no crop to report while it is drawn, so even a default Setting will do.
    EXPECT_EQ(drag.update(QPointF(500, 400), {}, CropDrag::Setting{}), std::nullopt);
    // The frame's right edge is at x 550, so this press falls outside it and turns the crop
    // instead.
    EXPECT_TRUE(CropDrag::begin(QPointF(700, 334), quarterCrop, 0, frame, false).is<CropDrag::Rotate>());
}

// The line is given by length and bearing, and cropAngle is the angle the crop already has. An
// empty expected means the line gives no angle.
struct LevelCase
{
    const char *name;
    double length;
    double bearing; // degrees
    double cropAngle;
    std::optional<double> expected;
};

class Levelling : public testing::TestWithParam<LevelCase>
{
};

TEST_P(Levelling, TurnsThePictureToLevelTheLine)
{
    const LevelCase &row = GetParam();
    const double radians = row.bearing * M_PI / 180;
    const QPointF from(300, 300);
    const QPointF to = from + QPointF(std::cos(radians), std::sin(radians)) * row.length;
    const std::optional<double> angle = CropDrag::levelAngle(from, to, row.cropAngle);
    // Checked first, so that expected holds a value whenever angle does.
    ASSERT_EQ(angle.has_value(), row.expected.has_value());
    if (angle) {
        EXPECT_NEAR(*angle, *row.expected, 1e-9);
    }
}

// The bearing is brought to the nearest level or upright direction and the crop's angle is added:
// 30 + 2 is 32, 210 is the same line as 30, and 80 is 10 short of vertical, so -10. The sum is
// then limited: 30 + 40 would be 70 and stops at 45.
INSTANTIATE_TEST_SUITE_P(Table, Levelling,
                         testing::Values(LevelCase{"twelvePointsIsTooShort", 12, 30, 0, std::nullopt},
                                         LevelCase{"thirtyDegrees", 100, 30, 2, 32},
                                         LevelCase{"drawnBackwards", 100, 210, 0, 30},
                                         LevelCase{"eightyIsMadeVertical", 100, 80, 0, -10},
                                         LevelCase{"limitedTo45", 100, 30, 40, 45}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CropGeometry, UsableCropsAreFiniteNonEmptyAndInsideThePicture)
{
    EXPECT_TRUE(CropGeometry::isUsable(QRectF(0, 0, 1, 1), 0));
    // Starts inside but ends at 0.5 + 0.6 = 1.1, past the right edge.
    EXPECT_FALSE(CropGeometry::isUsable(QRectF(0.5, 0.5, 0.6, 0.2), 0));
    EXPECT_FALSE(CropGeometry::isUsable(QRectF(0.2, 0.2, 0, 0.3), 0));
    // The rectangle is fine here and in the next line; the angle alone, not being finite, makes
    // the crop unusable.
    EXPECT_FALSE(CropGeometry::isUsable(QRectF(0.2, 0.2, 0.3, 0.3), std::nan("")));
    EXPECT_FALSE(CropGeometry::isUsable(QRectF(0.2, 0.2, 0.3, 0.3), INFINITY));
}

TEST(CropGeometry, RotatingKeepsTheSamePartOfThePictureAndWithoutAFrameChangesNothing)
{
    const QRectF small(0.6, 0.45, 0.1, 0.1);
    // The picture is square so that fractions carry over between the axes: the centre (0.65, 0.5)
    // lies 0.15 right of the middle and ends 0.15 below it. In a 600 by 400 picture the same 90
    // points would be 0.225 of the height.
    const QRectF turned = CropGeometry::rotated(small, 0, 90, QSizeF(400, 400));
    // A quarter turn clockwise carries the spot right of the centre to below it.
    EXPECT_NEAR(turned.center().x(), 0.5, 1e-9);
    EXPECT_NEAR(turned.center().y(), 0.65, 1e-9);
    // Without the picture's size a turn can't be worked out, so the crop comes back as it was, and
    // below even the whole picture at 30 degrees counts as fitting.
    EXPECT_EQ(CropGeometry::rotated(small, 0, 30, std::nullopt), small);
    EXPECT_TRUE(CropGeometry::fits(QRectF(0, 0, 1, 1), 30, std::nullopt));
}

} // namespace
