#include "Korvelo/Common/Appearance/ScreenColor.h"
#include "KorveloCore/Imaging/ColorProfiles.h"
#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>

using ImageFiles::filled;

TEST(ScreenColor, PicturesWithoutProfileAreTakenAsSRGBAndOnlyChangeLayout)
{
    const QImage ready = ScreenColor::ready(filled(QColor(200, 100, 50), QImage::Format_RGB888, {}),
                                            QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(ready.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ready.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(ready.pixel(3, 2), qRgb(200, 100, 50));
}

// How exactly colours are converted is ColorProfiles' concern (its tests hold the table).
TEST(ScreenColor, ProfiledPicturesAreConvertedIntoTheScreenSpace)
{
    const QImage adobe = filled(QColor(200, 100, 50), QImage::Format_RGB32, QColorSpace(QColorSpace::AdobeRgb));
    const QImage ready = ScreenColor::ready(adobe, QColorSpace(QColorSpace::SRgb));
    ASSERT_EQ(ready.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ready.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(ready.pixel(3, 2), ColorProfiles::converted(adobe, QColorSpace(QColorSpace::SRgb))->pixel(3, 2));
    EXPECT_NE(ready.pixel(3, 2), adobe.pixel(3, 2));
}

TEST(ScreenColor, NullStaysNull)
{
    EXPECT_TRUE(ScreenColor::ready(QImage(), QColorSpace(QColorSpace::SRgb)).isNull());
}

// A decoder's opaque picture, held by no one else, is already laid out as opaque
// premultiplied pixels: it is handed on in place, not copied; one still held elsewhere is
// copied and the holder's stays as it was.
TEST(ScreenColor, AnOpaquePictureNoOneElseHoldsChangesLayoutInPlace)
{
    QImage decoded = filled(QColor(200, 100, 50), QImage::Format_RGB32, {});
    const uchar *pixels = decoded.constBits();
    const QImage ready = ScreenColor::ready(std::move(decoded), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(ready.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ready.constBits(), pixels);
    EXPECT_EQ(ready.pixel(3, 2), qRgb(200, 100, 50));

    const QImage held = filled(QColor(200, 100, 50), QImage::Format_RGB32, {});
    const QImage copied = ScreenColor::ready(held, QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(copied.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_NE(copied.constBits(), held.constBits());
    EXPECT_EQ(held.format(), QImage::Format_RGB32);
    EXPECT_EQ(copied.pixel(3, 2), qRgb(200, 100, 50));
}
