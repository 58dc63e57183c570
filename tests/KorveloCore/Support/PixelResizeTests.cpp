#include "KorveloCore/Support/PixelResize.h"

#include <gtest/gtest.h>

namespace {

// Columns alternately black and white, one pixel wide.
QImage stripes(QSize size, QImage::Format format)
{
    QImage picture(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
    return picture;
}

} // namespace

// Area averaging counts every source pixel: stripes halved are an even grey, in both pixel
// sizes and into memory the caller owns.
TEST(PixelResize, AreaAveragingOfStripesIsAnEvenGrey)
{
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
        const QImage from = stripes({8, 4}, format);
        std::vector<uchar> memory(4 * 2 * 4, 0);
        QImage to(memory.data(), 4, 2, from.depth() / 8 * 4, format);
        ASSERT_TRUE(PixelResize::into(from, to, PixelResize::Kernel::area)) << format;
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
                EXPECT_NEAR(qGray(to.pixel(x, y)), 128, 1) << format << " at " << x << "," << y;
    }
}

// Enlarging a flat picture keeps its colour.
TEST(PixelResize, BicubicEnlargingKeepsAFlatColour)
{
    QImage from(3, 3, QImage::Format_RGB32);
    from.fill(QColor(200, 40, 90));
    QImage to(9, 7, QImage::Format_RGB32);
    ASSERT_TRUE(PixelResize::into(from, to, PixelResize::Kernel::cubic));
    EXPECT_EQ(to.pixelColor(4, 3), QColor(200, 40, 90));
    EXPECT_EQ(to.pixelColor(0, 6), QColor(200, 40, 90));
}

// Pixels of different sizes, or of a size it does not take, are refused rather than read
// past their rows.
TEST(PixelResize, RefusesPicturesItCannotReadWhole)
{
    const struct {
        QImage::Format from, to;
    } cases[] = {
        {QImage::Format_RGB888, QImage::Format_RGB32},
        {QImage::Format_RGB32, QImage::Format_RGB888},
        {QImage::Format_Grayscale8, QImage::Format_Grayscale8},
        {QImage::Format_RGBA64, QImage::Format_RGBA64},
    };
    for (const auto &formats : cases) {
        QImage from(8, 8, formats.from);
        from.fill(Qt::white);
        QImage to(4, 4, formats.to);
        EXPECT_FALSE(PixelResize::into(from, to, PixelResize::Kernel::area)) << formats.from << " " << formats.to;
    }
    QImage to(4, 4, QImage::Format_RGB32);
    EXPECT_FALSE(PixelResize::into(QImage(), to, PixelResize::Kernel::area));
}
