/*
 * Checks that images are prepared in the format expected for their pixmaps: RGB32 where no pixel
 * is transparent, premultiplied ARGB32 otherwise.
 */
#include "Korvelo/Common/Appearance/ImagePixmaps.h"
#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>

using ImageFiles::filled;

// Pictures arrive in the layout their pixmaps keep, so that the main thread shares their
// pixels instead of converting them; what they show never changes.
TEST(ImagePixmaps, PreparedPicturesTakeThePixmapLayoutAndKeepTheirPixels)
{
    QImage halfClear = filled(QColor(200, 100, 50), QImage::Format_ARGB32_Premultiplied, {});
    // One pixel at alpha 128 is enough to make the whole image need its alpha channel; the opaque
    // row with the same source format loses it.
    halfClear.setPixelColor(1, 1, QColor(10, 20, 30, 128));
    const struct Row
    {
        const char *name;
        QImage image;
        QImage::Format format;
    } rows[] = {
        {"decoded JPEG", filled(QColor(200, 100, 50), QImage::Format_RGB888, {}), QImage::Format_RGB32},
        {"opaque with an alpha channel", filled(QColor(200, 100, 50), QImage::Format_ARGB32_Premultiplied, {}),
         QImage::Format_RGB32},
        {"opaque 16 bits a channel", filled(QColor(200, 100, 50), QImage::Format_RGBA64, {}), QImage::Format_RGB32},
        {"partly transparent", halfClear, QImage::Format_ARGB32_Premultiplied},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage prepared = ImagePixmaps::prepared(row.image);
        EXPECT_EQ(prepared.format(), row.format);
        // The pixels below are read by position, so a wrong size must stop the test first.
        ASSERT_EQ(prepared.size(), row.image.size());
        // Point (1, 1) is the half-clear pixel. It is compared with what the source image holds
        // and not with the colour set, since premultiplied storage rounds the channels.
        for (const QPoint at : {QPoint(0, 0), QPoint(1, 1), QPoint(3, 2)})
            EXPECT_EQ(prepared.pixelColor(at).toRgb(), row.image.pixelColor(at).toRgb()) << at.x() << "," << at.y();
    }
    EXPECT_TRUE(ImagePixmaps::prepared(QImage()).isNull());
}
