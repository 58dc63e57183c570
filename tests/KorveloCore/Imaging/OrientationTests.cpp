/*
 * Checks Orientation as arithmetic on an optional mirroring followed by zero to three clockwise
 * quarter turns. Most tests start from an EXIF number, derive another orientation and compare its
 * number with a table, so a mismatch points at the reading of the number or at the derivation. The
 * last test turns to pixels and follows coloured edges through apply(), which ties the direction
 * of the turns to a real picture.
 */
#include "KorveloCore/Imaging/Orientation.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

Orientation exif(int number)
{
    return Orientation::fromExif(number);
}

struct DerivedRow
{
    // turns counts clockwise quarter turns made after the mirroring: 7 is a mirroring and one
    // turn, 5 a mirroring and three.
    int exif, turns;
    bool mirrored, swapsSides;
    // These are steps added after the row's own orientation. Mirroring after a turn reverses that
    // turn, so 6 (one turn) mirrored horizontally is 5 (mirrored, three turns).
    int inverse, clockwise, anticlockwise, horizontal, vertical;
};

// Each row: an EXIF number, its shape, and the EXIF number of every derived orientation.
constexpr DerivedRow derivedTable[] = {
    {1, 0, false, false, 1, 6, 8, 2, 4}, {2, 0, true, false, 2, 7, 5, 1, 3}, {3, 2, false, false, 3, 8, 6, 4, 2},
    {4, 2, true, false, 4, 5, 7, 3, 1},  {5, 3, true, true, 5, 2, 4, 6, 8},  {6, 1, false, true, 8, 3, 1, 5, 7},
    {7, 1, true, true, 7, 4, 2, 8, 6},   {8, 3, false, true, 6, 1, 3, 7, 5},
};

// Row a, column b: EXIF number of a.to(b).
constexpr int changeTable[8][8] = {
    {1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 8, 7, 6, 5}, {3, 4, 1, 2, 7, 8, 5, 6}, {4, 3, 2, 1, 6, 5, 8, 7},
    {5, 6, 7, 8, 1, 2, 3, 4}, {8, 7, 6, 5, 2, 1, 4, 3}, {7, 8, 5, 6, 3, 4, 1, 2}, {6, 5, 8, 7, 4, 3, 2, 1},
};

} // namespace

TEST(Orientation, ExifNumbersAndDerivedOrientations)
{
    for (const DerivedRow &row : derivedTable) {
        SCOPED_TRACE(row.exif);
        const Orientation o = exif(row.exif);
        EXPECT_EQ(o.turns(), row.turns);
        EXPECT_EQ(o.isMirrored(), row.mirrored);
        EXPECT_EQ(o.exif(), row.exif);
        // Turns wrap at four, so a full extra circle must compare equal to the orientation without
        // it.
        EXPECT_EQ(Orientation(row.turns + 4, row.mirrored), o);
        EXPECT_EQ(o.swapsSides(), row.swapsSides);
        EXPECT_EQ(o.inverse().exif(), row.inverse);
        EXPECT_EQ(o.rotated(true).exif(), row.clockwise);
        EXPECT_EQ(o.rotated(false).exif(), row.anticlockwise);
        EXPECT_EQ(o.mirroredHorizontally().exif(), row.horizontal);
        EXPECT_EQ(o.mirroredVertically().exif(), row.vertical);
    }
}

TEST(Orientation, NumbersOutsideTheTableAreUpright)
{
    for (int number : {9, 0, 1, -3})
        EXPECT_EQ(exif(number).exif(), 1) << number;
}

TEST(Orientation, ChangeBetweenOrientations)
{
    // The result is the step still to be made on a picture already shown as a: from 6 to 8 it is
    // 3, a half turn, and from a to itself it is 1.
    for (int a = 1; a <= 8; ++a) {
        for (int b = 1; b <= 8; ++b)
            EXPECT_EQ(exif(a).to(exif(b)).exif(), changeTable[a - 1][b - 1]) << a << " to " << b;
    }
}

TEST(Orientation, ApplyTurnsAndMirrorsPixels)
{
    // A 400 × 300 picture whose left column is red and top row green (top-left pixel blue).
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 300; ++y)
        image.setPixel(0, y, qRgb(255, 0, 0));
    for (int x = 0; x < 400; ++x)
        image.setPixel(x, 0, qRgb(0, 255, 0));
    // Set last, because the red column and the green row both run through this corner.
    image.setPixel(0, 0, qRgb(0, 0, 255));

    EXPECT_EQ(exif(1).apply(image).constBits(), image.constBits()) << "upright returns the image itself";

    const QImage turned = exif(6).apply(image);
    ASSERT_EQ(turned.size(), QSize(300, 400));
    // Clockwise quarter turn: the former left column becomes the top row, read right to left.
    EXPECT_EQ(turned.pixel(299, 0), qRgb(0, 0, 255));
    // Pixel (x, y) lands at (299 - y, x), so (0, 149) of the red column arrives here.
    EXPECT_EQ(turned.pixel(150, 0), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(299, 200), qRgb(0, 255, 0));
    EXPECT_EQ(turned.format(), QImage::Format_ARGB32_Premultiplied);

    const QImage mirrored = exif(2).apply(image);
    ASSERT_EQ(mirrored.size(), QSize(400, 300));
    EXPECT_EQ(mirrored.pixel(399, 0), qRgb(0, 0, 255));
    EXPECT_EQ(mirrored.pixel(399, 150), qRgb(255, 0, 0));

    // Transposed (5): mirror first, then three clockwise turns; the top-left stays put.
    const QImage transposed = exif(5).apply(image);
    ASSERT_EQ(transposed.size(), QSize(300, 400));
    EXPECT_EQ(transposed.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(transposed.pixel(0, 200), qRgb(0, 255, 0));
    EXPECT_EQ(transposed.pixel(150, 0), qRgb(255, 0, 0));
}
