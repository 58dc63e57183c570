/*
 * Checks the pure arithmetic that places a picture in the loupe: fitting it, keeping a zoomed one
 * over the area, and turning points into fractions and back. The tables give one input and its
 * exact frame a row, and the plain tests cover the conversions. Coordinates are y-up, with the
 * 34-point bar at the bottom, so an area that leaves out the bar starts at y 34.
 */
#include "Korvelo/Loupe/LoupeGeometry.h"

#include <gtest/gtest.h>

namespace {

struct FitCase
{
    const char *name;
    std::optional<QSizeF> pixels;
    QRectF area;
    std::optional<QRectF> expected;
};

class Fitting : public testing::TestWithParam<FitCase>
{
};

TEST_P(Fitting, CentresThePictureWithoutRounding)
{
    const FitCase &row = GetParam();
    const std::optional<QRectF> frame = LoupeGeometry::fitted(row.pixels, row.area);
    ASSERT_EQ(frame.has_value(), row.expected.has_value());
    // The assertion above has shown that the expected frame is missing too, so nothing is left to
    // dereference.
    if (!frame)
        return;
    EXPECT_NEAR(frame->x(), row.expected->x(), 1e-9);
    EXPECT_NEAR(frame->y(), row.expected->y(), 1e-9);
    EXPECT_NEAR(frame->width(), row.expected->width(), 1e-9);
    EXPECT_NEAR(frame->height(), row.expected->height(), 1e-9);
}

// The smaller of the two scales wins and the spare room is halved: 300 by 100 in 600 by 400 scales
// by min(2, 4) = 2 to 600 by 200, and y is 34 + (400 - 200) / 2 = 134. The extreme ratio keeps its
// width of 566 / 10000 = 0.0566 instead of rounding to nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Fitting,
    testing::Values(
        FitCase{"letterBoxed", QSizeF(300, 100), QRectF(0, 34, 600, 400), QRectF(0, 134, 600, 200)},
        FitCase{"pillarBoxed", QSizeF(100, 300), QRectF(0, 34, 600, 400), QRectF(233.33333333333334, 34,
                                                                                   133.33333333333331, 400)},
        FitCase{"oddSizeUnrounded", QSizeF(3, 7), QRectF(0, 0, 101, 101), QRectF(28.857142857142858, 0,
                                                                                 43.285714285714285, 101)},
        FitCase{"oneByTenThousand", QSizeF(1, 10000), QRectF(0, 34, 800, 566), QRectF(399.9717, 34, 0.0566, 566)},
        FitCase{"noPicture", std::nullopt, QRectF(0, 34, 600, 400), std::nullopt},
        FitCase{"emptyPicture", QSizeF(0, 100), QRectF(0, 34, 600, 400), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LoupeGeometry, PictureAreaLeavesTheBarOutUnlessBare)
{
    EXPECT_EQ(LoupeGeometry::pictureArea(QSizeF(800, 600), false), QRectF(0, 34, 800, 566));
    EXPECT_EQ(LoupeGeometry::pictureArea(QSizeF(800, 600), true), QRectF(0, 0, 800, 600));
    // 20 - 34 would be negative; the height stops at 0.
    EXPECT_EQ(LoupeGeometry::pictureArea(QSizeF(800, 20), false).height(), 0);
}

struct ClampCase
{
    const char *name;
    QRectF frame;
    QRectF expected;
};

class Clamping : public testing::TestWithParam<ClampCase>
{
};

TEST_P(Clamping, CoversTheAreaOrCentres)
{
    const QRectF area(0, 34, 800, 566);
    EXPECT_EQ(LoupeGeometry::clamped(GetParam().frame, area), GetParam().expected);
}

// Each axis is settled by itself. A frame at least as long as the area is moved just far enough to
// close a gap: -1500 + 2000 ends at 500, short of 800, so x becomes 800 - 2000 = -1200. A shorter
// one is centred whatever its position: 34 + (566 - 100) / 2 = 267.
INSTANTIATE_TEST_SUITE_P(
    Table, Clamping,
    testing::Values(ClampCase{"largerStaysWhereItCovers", QRectF(-100, -50, 2000, 1500), QRectF(-100, -50, 2000, 1500)},
                    ClampCase{"gapOnTheLeftClosed", QRectF(40, -50, 2000, 1500), QRectF(0, -50, 2000, 1500)},
                    ClampCase{"gapOnTheRightClosed", QRectF(-1500, -50, 2000, 1500), QRectF(-1200, -50, 2000, 1500)},
                    ClampCase{"gapAtTheBottomClosed", QRectF(-100, 100, 2000, 1500), QRectF(-100, 34, 2000, 1500)},
                    ClampCase{"gapAtTheTopClosed", QRectF(-100, -1500, 2000, 1500), QRectF(-100, -900, 2000, 1500)},
                    ClampCase{"smallerCentredBothWays", QRectF(5, 5, 200, 100), QRectF(300, 267, 200, 100)},
                    ClampCase{"widerOnlyCentredUpDown", QRectF(-10, 500, 1000, 100), QRectF(-10, 267, 1000, 100)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LoupeGeometry, ImageFractionCountsFromTheBottomLeftAndFallsBackToTheMiddle)
{
    const QRectF fitted(100, 100, 200, 100);
    EXPECT_EQ(LoupeGeometry::imageFraction(fitted, QPointF(150, 175)), QPointF(0.25, 0.75));
    // Points beside or above the picture give the middle, not the nearest edge; only a missing
    // picture gives no fraction.
    EXPECT_EQ(LoupeGeometry::imageFraction(fitted, QPointF(50, 175)), QPointF(0.5, 0.5));
    EXPECT_EQ(LoupeGeometry::imageFraction(fitted, QPointF(150, 250)), QPointF(0.5, 0.5));
    EXPECT_EQ(LoupeGeometry::imageFraction(std::nullopt, QPointF(150, 175)), std::nullopt);
}

TEST(LoupeGeometry, PlacedPutsTheFractionAtThePoint)
{
    // The corner is the point less the fraction's share of the size: 100 - 0.25 * 400 = 0 and 300
    // - 0.5 * 200 = 200. fractionOf undoes this, and has no answer for a frame without width.
    const QRectF frame = LoupeGeometry::placed(QSizeF(400, 200), QPointF(0.25, 0.5), QPointF(100, 300));
    EXPECT_EQ(frame, QRectF(0, 200, 400, 200));
    EXPECT_EQ(LoupeGeometry::fractionOf(frame, QPointF(100, 300)), QPointF(0.25, 0.5));
    EXPECT_EQ(LoupeGeometry::fractionOf(QRectF(0, 0, 0, 10), QPointF(1, 1)), std::nullopt);
}

} // namespace
