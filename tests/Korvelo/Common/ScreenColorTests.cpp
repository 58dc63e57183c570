#include "Korvelo/Common/ScreenColor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QImage filled(QColor color, QImage::Format format, const QColorSpace &space)
{
    QImage image(8, 4, format);
    image.fill(color);
    if (space.isValid())
        image.setColorSpace(space);
    return image;
}

void expectNear(QRgb actual, QRgb expected)
{
    EXPECT_LE(std::abs(qRed(actual) - qRed(expected)), 2) << qRed(actual) << " vs " << qRed(expected);
    EXPECT_LE(std::abs(qGreen(actual) - qGreen(expected)), 2) << qGreen(actual) << " vs " << qGreen(expected);
    EXPECT_LE(std::abs(qBlue(actual) - qBlue(expected)), 2) << qBlue(actual) << " vs " << qBlue(expected);
}

} // namespace

TEST(ScreenColor, PicturesWithoutProfileAreTakenAsSRGBAndOnlyChangeLayout)
{
    const QImage ready = ScreenColor::ready(filled(QColor(200, 100, 50), QImage::Format_RGB888, {}),
                                            QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(ready.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ready.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(ready.pixel(3, 2), qRgb(200, 100, 50));
}

TEST(ScreenColor, ProfiledPicturesAreConvertedIntoTheScreenSpace)
{
    const QImage adobe = filled(QColor(200, 100, 50), QImage::Format_RGB32, QColorSpace(QColorSpace::AdobeRgb));
    const QImage ready = ScreenColor::ready(adobe, QColorSpace(QColorSpace::SRgb));
    ASSERT_EQ(ready.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ready.colorSpace(), QColorSpace(QColorSpace::SRgb));
    const QImage reference = adobe.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    expectNear(ready.pixel(3, 2), reference.pixel(3, 2));
    EXPECT_NE(ready.pixel(3, 2), adobe.pixel(3, 2));
}

TEST(ScreenColor, ScreenSpaceOtherThanSRGB)
{
    const QImage srgb = filled(QColor(30, 180, 90), QImage::Format_RGB32, QColorSpace(QColorSpace::SRgb));
    const QImage ready = ScreenColor::ready(srgb, QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(ready.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    expectNear(ready.pixel(0, 0), srgb.convertedToColorSpace(QColorSpace(QColorSpace::DisplayP3)).pixel(0, 0));
}

TEST(ScreenColor, NullStaysNull)
{
    EXPECT_TRUE(ScreenColor::ready(QImage(), QColorSpace(QColorSpace::SRgb)).isNull());
}
