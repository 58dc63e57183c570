/*
 * Checks how clipped pixels are painted over a picture, judging a pixel by its largest channel:
 * red when that reaches the highlight level, blue when it is no higher than the shadow level,
 * transparent otherwise. A table tries single pixels and unusual levels through overlayOf(), then
 * a sweep compares a whole overlay with the same rule worked out in the test. The last test covers
 * the cases that give no overlay.
 */
#include "Korvelo/Loupe/ClippingOverlay.h"
#include "tests/Korvelo/MainWindow/ClippingColors.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

// Zero in all four channels, alpha included, is a fully transparent pixel.
const QRgb clear = 0;

QRgb overlayOf(QRgb pixel, int highlight, int shadow, int segment)
{
    // One pixel is enough for the rule. The format here has three bytes a pixel, while the sweep
    // below uses 32 bits, so both layouts get tried.
    QImage picture(1, 1, QImage::Format_RGB888);
    picture.setPixel(0, 0, pixel);
    return ClippingOverlay::make(picture, highlight, shadow, segment).pixel(0, 0);
}

} // namespace

TEST(ClippingOverlay, MarksByTheLargestChannel)
{
    struct Row
    {
        const char *name;
        QRgb pixel;
        int highlight;
        int shadow;
        int segment;
        QRgb expected;
    };
    // Both levels are inclusive: 252 is marked and 251 is not, 3 is marked as shadow. With crossed
    // levels 100 is at least 50 and also at most 120, and red wins. Levels are brought into
    // 0...255 first, so 400 still marks 255, and -5 marks 0 but not 1.
    const QList<Row> rows = {
        {"white is a highlight", qRgb(255, 255, 255), 252, 3, ClippingOverlay::highlights, ClippingColors::red},
        {"one channel at the level is a highlight", qRgb(10, 252, 10), 252, 3, ClippingOverlay::highlights, ClippingColors::red},
        {"just under the level is not", qRgb(251, 251, 251), 252, 3, ClippingOverlay::highlights, clear},
        {"highlights alone leave shadows", qRgb(0, 0, 0), 252, 3, ClippingOverlay::highlights, clear},
        {"black is a shadow", qRgb(0, 0, 0), 252, 3, ClippingOverlay::shadows, ClippingColors::blue},
        {"every channel at the level is a shadow", qRgb(3, 3, 3), 252, 3, ClippingOverlay::shadows, ClippingColors::blue},
        {"one bright channel is no shadow", qRgb(0, 0, 200), 252, 3, ClippingOverlay::shadows, clear},
        {"shadows alone leave highlights", qRgb(255, 255, 255), 252, 3, ClippingOverlay::shadows, clear},
        {"both marks each", qRgb(2, 1, 0), 252, 3, ClippingOverlay::both, ClippingColors::blue},
        {"both with crossed levels paints red", qRgb(100, 100, 100), 50, 120, ClippingOverlay::both, ClippingColors::red},
        {"a level over 255 counts as 255", qRgb(255, 255, 255), 400, 3, ClippingOverlay::highlights, ClippingColors::red},
        {"a level under 0 counts as 0", qRgb(0, 0, 0), 252, -5, ClippingOverlay::shadows, ClippingColors::blue},
        {"and marks no value above it", qRgb(1, 0, 0), 252, -5, ClippingOverlay::shadows, clear},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(overlayOf(row.pixel, row.highlight, row.shadow, row.segment), row.expected);
    }
}

TEST(ClippingOverlay, EveryPixelOfAPictureFollowsTheRule)
{
    // Every value of each channel, alone and with the others.
    QImage picture(256, 4, QImage::Format_RGB32);
    // In all four rows the largest channel equals the column number, so columns 0 to 3 must turn
    // blue and 252 to 255 red.
    for (int value = 0; value < 256; ++value) {
        picture.setPixel(value, 0, qRgb(value, value, value));
        picture.setPixel(value, 1, qRgb(value, 0, 0));
        picture.setPixel(value, 2, qRgb(0, value, 0));
        picture.setPixel(value, 3, qRgb(0, 0, value));
    }
    const QImage overlay = ClippingOverlay::make(picture, 252, 3, ClippingOverlay::both);
    ASSERT_EQ(overlay.size(), picture.size());
    EXPECT_EQ(overlay.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int largest = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            // Highlights are asked first, in keeping with the crossed levels above, though at 252
            // and 3 no value can be both.
            const QRgb expected = largest >= 252 ? ClippingColors::red : largest <= 3 ? ClippingColors::blue : clear;
            // ASSERT stops at the first wrong pixel; otherwise one broken rule could report up to
            // 1024 failures.
            ASSERT_EQ(overlay.pixel(x, y), expected) << x << "," << y;
        }
    }
}

// No overlay means a null image, not a transparent one, whether the segment is off or the picture
// is null.
TEST(ClippingOverlay, NothingForOffOrNoPicture)
{
    EXPECT_TRUE(ClippingOverlay::make(QImage(4, 4, QImage::Format_RGB32), 252, 3, ClippingOverlay::off).isNull());
    EXPECT_TRUE(ClippingOverlay::make(QImage(), 252, 3, ClippingOverlay::both).isNull());
}
