/*
 * Checks the conversions between a crop stored as edge fractions of the unrotated picture and the
 * rectangle seen once the orientation is applied. Two pairs run there and back: displayRect with
 * fromDisplay, and shown with fromShown, which also carries the angle and needs the displayed
 * size.
 */
#include "KorveloCore/Photos/Crop.h"

#include <gtest/gtest.h>

namespace {

void expectNear(const Crop &actual, const Crop &expected)
{
    EXPECT_NEAR(actual.top, expected.top, 1e-9);
    EXPECT_NEAR(actual.left, expected.left, 1e-9);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-9);
    EXPECT_NEAR(actual.right, expected.right, 1e-9);
    EXPECT_NEAR(actual.angle, expected.angle, 1e-9);
}

} // namespace

TEST(Crop, FullMeansNoCrop)
{
    EXPECT_TRUE(Crop().isFull());
    // Edges off by 0.00005 and an angle of 0.0005 still count as no crop; 0.001 and 0.002 below do
    // not.
    EXPECT_TRUE((Crop{0.00005, 0, 0.99995, 1, 0.0005}.isFull()));
    EXPECT_FALSE((Crop{0.001, 0, 1, 1, 0}.isFull()));
    EXPECT_FALSE((Crop{0, 0, 1, 1, 0.002}.isFull()));
}

TEST(Crop, DisplayRectFollowsTheOrientation)
{
    const Crop crop{0, 0.1, 1, 0.4, 0};
    // Exif 2 mirrors left to right, so the right edge 0.4 becomes the left one: 1 - 0.4 = 0.6.
    const QRectF mirrored = crop.displayRect(Orientation::fromExif(2));
    EXPECT_NEAR(mirrored.x(), 0.6, 1e-12);
    EXPECT_NEAR(mirrored.width(), 0.3, 1e-12);

    const Crop corner{0.1, 0.2, 0.5, 0.6, 0};
    // The bottom edge turns to the left side: x = 1 - 0.5, y = the old left 0.2, width = the old
    // height 0.5 - 0.1.
    const QRectF turned = corner.displayRect(Orientation::fromExif(6)); // one clockwise turn
    EXPECT_NEAR(turned.x(), 0.5, 1e-12);
    EXPECT_NEAR(turned.y(), 0.2, 1e-12);
    EXPECT_NEAR(turned.width(), 0.4, 1e-12);
    EXPECT_NEAR(turned.height(), 0.4, 1e-12);

    for (int exif = 1; exif <= 8; ++exif) {
        const Orientation o = Orientation::fromExif(exif);
        expectNear(Crop::fromDisplay(corner.displayRect(o), o, 0), corner);
    }
}

TEST(Crop, FromDisplayLimitsEdgesToThePicture)
{
    // The rectangle runs from -0.2 to 1.3 across and 0.5 to 1.2 down; both are cut to 0..1, while
    // the angle passes unchanged.
    const Crop crop = Crop::fromDisplay(QRectF(-0.2, 0.5, 1.5, 0.7), Orientation(), 2);
    expectNear(crop, Crop{0.5, 0, 1, 1, 2});
}

TEST(Crop, ShownAndBackRestoresTheCropInEveryOrientation)
{
    const Crop crop{0.15, 0.1, 0.8, 0.7, 3};
    const QSizeF picture(600, 400);
    for (int exif = 1; exif <= 8; ++exif) {
        SCOPED_TRACE(exif);
        const Orientation o = Orientation::fromExif(exif);
        // The size is that of the picture as displayed, so 600 x 400 becomes 400 x 600 where the
        // orientation swaps the sides.
        const QSizeF size = o.swapsSides() ? picture.transposed() : picture;
        const Crop::Shown shown = crop.shown(o, size);
        // Mirroring reverses the sense of a turn, which is why the sign differs.
        EXPECT_NEAR(shown.angle, o.isMirrored() ? 3 : -3, 1e-12);
        expectNear(Crop::fromShown(shown.rect, shown.angle, o, size), crop);
    }
}

TEST(Crop, StraightOrDegenerateSizeUsesTheDisplayRect)
{
    const Crop crop{0.1, 0.2, 0.5, 0.6, 5};
    // With a width of 0 the angle can't be applied, so 5 degrees is dropped and 0 reported.
    const Crop::Shown shown = crop.shown(Orientation::fromExif(6), QSizeF(0, 100));
    EXPECT_EQ(shown.rect, crop.displayRect(Orientation::fromExif(6)));
    EXPECT_EQ(shown.angle, 0);
}
