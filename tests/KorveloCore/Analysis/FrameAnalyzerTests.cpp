/*
 * Checks the measuring of a picture from its pixels up to the finished FrameAnalysis. Grayscale
 * makes the reduced grey copy and gives exposure and sharpness from it, eyeOpenness turns outlines
 * into a ratio, and analyze joins these with a file, a capture date and an optional face finder.
 * The pictures are drawn here as flat greys and checkerboards, so the expected values can be
 * worked out by hand.
 */
#include "KorveloCore/Analysis/FrameAnalyzer.h"
#include "KorveloCore/Analysis/Grayscale.h"
#include "tests/support/BurstFrames.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Equal red, green and blue give a grey pixel of just this value, so a test can predict each byte.
QImage grey(QSize size, int value)
{
    QImage picture(size, QImage::Format_Grayscale8);
    picture.fill(QColor(value, value, value));
    return picture;
}

// Black and white squares of `cell` pixels: as sharp as a picture gets.
QImage checkerboard(QSize size, int cell)
{
    // Integer division numbers the squares, and the parity of the column plus the row picks the
    // colour. The square at the top left is 0 + 0, so black.
    QImage picture(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.scanLine(y)[x] = ((x / cell + y / cell) % 2) ? 255 : 0;
    return picture;
}

QList<QPointF> eye(double width, double height)
{
    // A diamond of four points that spans the given width and height, starting at its left corner.
    // Its openness is height / width, so eye(0.2, 0.1) gives 0.5.
    return {{0.3, 0.6}, {0.3 + width / 2, 0.6 + height / 2}, {0.3 + width, 0.6}, {0.3 + width / 2, 0.6 - height / 2}};
}

} // namespace

TEST(Grayscale, ScalesDownOnlyAndKeepsRowsTight)
{
    // A width of 301 is not a multiple of 4, so QImage pads its rows while the copy must not. In
    // the last row 1 x 512 / 10,000 would round to no width at all, and one pixel is kept.
    const struct
    {
        const char *name;
        QSize size;
        std::optional<int> maxPixel;
        QSize expected;
    } rows[] = {
        {"own size", {301, 7}, std::nullopt, {301, 7}},
        {"scaled to its longest side", {2048, 1365}, 512, {512, 341}},
        {"never enlarged", {400, 300}, 512, {400, 300}},
        {"at least one pixel", {1, 10000}, 512, {1, 512}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Grayscale copy(grey(row.size, 128), row.maxPixel);
        EXPECT_EQ(QSize(copy.width(), copy.height()), row.expected);
        // Reads the last pixel, where a mistake in the row length would have added up.
        EXPECT_EQ(copy.at(copy.width() - 1, copy.height() - 1), 128);
    }
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::white);
    EXPECT_EQ(Grayscale(red, std::nullopt).at(3, 3), 255);
}

TEST(Grayscale, ExposureCountsClippedValuesAtTheirBounds)
{
    // Expected are the share of clipped highlights, the share of clipped shadows and the mean from
    // 0 to 1. The bounds belong to the clipped side: 250 and 5 count, 249 and 6 do not.
    const struct
    {
        int value;
        Grayscale::Exposure expected;
    } rows[] = {
        {255, {1, 0, 1}}, {250, {1, 0, 250 / 255.0}}, {249, {0, 0, 249 / 255.0}},
        {0, {0, 1, 0}},   {5, {0, 1, 5 / 255.0}},      {6, {0, 0, 6 / 255.0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Grayscale(grey({20, 10}, row.value), 512).exposure(), row.expected);
    }
}

TEST(Grayscale, SharpnessOfRegions)
{
    // Taken at its own size, because scaling would blend the one-pixel squares into grey and
    // remove the sharpness to be measured.
    const Grayscale sharp(checkerboard({100, 100}, 1), std::nullopt);
    const Grayscale flat(grey({100, 100}, 90), std::nullopt);
    const QRectF all(0, 0, 1, 1);
    // Every Laplacian is ±1020 on a one-pixel checkerboard: variance 1020², grey variance 127.5².
    const double checkered = 1020.0 * 1020.0 / (127.5 * 127.5 + 25);
    // The 25 in the divisor keeps a uniform picture at 0 / 25 = 0 instead of 0 / 0. Regions are
    // fractions of the picture: on 100 columns a width of 0.08 is too narrow and gives 0, while
    // 0.09 is measured. Parts beyond the picture are cut off.
    const struct
    {
        const char *name;
        const Grayscale &picture;
        QRectF region;
        double expected;
    } rows[] = {
        {"a uniform grey: 0", flat, all, 0},
        {"the checkerboard", sharp, all, checkered},
        {"the edge is measured one pixel inside", sharp, QRectF(-0.5, -0.5, 2, 2), checkered},
        {"columns 1 to 8: 0", sharp, QRectF(0, 0, 0.08, 1), 0},
        {"columns 1 to 9: measured", sharp, QRectF(0, 0, 0.09, 1), checkered},
        {"8 rows: 0", sharp, QRectF(0, 0.91, 1, 0.09), 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.picture.sharpness(row.region), row.expected, 1e-6);
    }
    // The region's y counts from the bottom: the blurred bottom half is the low one.
    QImage half = checkerboard({100, 100}, 1);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // picture is read. Image rows count from the top, so this fills the lower half.
    QPainter(&half).fillRect(0, 50, 100, 50, QColor(90, 90, 90));
    const Grayscale halves(half, std::nullopt);
    // Both regions stop 0.05 short of the middle. The seam at 0.5 is an edge itself and would make
    // the flat half look sharp.
    EXPECT_EQ(halves.sharpness(QRectF(0, 0, 1, 0.45)), 0);
    EXPECT_GT(halves.sharpness(QRectF(0, 0.55, 1, 0.45)), 1);
}

TEST(FrameAnalyzer, EyeOpennessTable)
{
    // The two heights 0.1 and 0.05 over a width of 0.2 give 0.5 and 0.25, mean 0.375. An eye that
    // cannot be measured is left out of the mean, not counted as 0. The flat outline has no width
    // to divide by.
    const struct
    {
        const char *name;
        std::optional<FrameAnalyzer::EyeOutlines> eyes;
        std::optional<float> expected;
    } rows[] = {
        {"no landmarks", std::nullopt, std::nullopt},
        {"both eyes: their mean", FrameAnalyzer::EyeOutlines{eye(0.2, 0.1), eye(0.2, 0.05)}, 0.375F},
        {"three points give nothing", FrameAnalyzer::EyeOutlines{eye(0.2, 0.1).first(3), std::nullopt}, std::nullopt},
        {"only the right eye measurable", FrameAnalyzer::EyeOutlines{eye(0.2, 0.1).first(3), eye(0.2, 0.04)}, 0.2F},
        {"a flat outline gives nothing", FrameAnalyzer::EyeOutlines{QList<QPointF>{{0.3, 0.1}, {0.3, 0.2}, {0.3, 0.3}, {0.3, 0.4}}, std::nullopt}, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<float> measured = FrameAnalyzer::eyeOpenness(row.eyes);
        // Must stop here on a mismatch, as the next lines read both values once one is known to be
        // there.
        ASSERT_EQ(measured.has_value(), row.expected.has_value());
        if (measured)
            EXPECT_FLOAT_EQ(*measured, *row.expected);
    }
}

TEST(FrameAnalyzer, AnalysesAPhotoFileWithTheFacesFoundInIt)
{
    QTemporaryDir dir;
    TestFiles::put(dir.filePath(QStringLiteral("broken.JPG")), "not a picture");
    const QDateTime shot(QDate(2026, 6, 20), QTime(14, 0), QTimeZone::utc());
    EXPECT_EQ(FrameAnalyzer::analyze(dir.filePath(QStringLiteral("broken.JPG")), shot), std::nullopt);

    const QString photo = dir.filePath(QStringLiteral("board.png"));
    // Saved as PNG, which keeps pixels exact. 600 x 400 in squares of 40 gives 15 x 10, so 75
    // white and 75 black: half the pixels clip at each end and the mean is 0.5.
    ASSERT_TRUE(checkerboard({600, 400}, 40).save(photo));
    // Without a face finder the analysis still succeeds, with an empty list of faces.
    const std::optional<FrameAnalysis> none = FrameAnalyzer::analyze(photo, shot);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->faces.isEmpty());
    EXPECT_EQ(none->captureDate, shot);
    EXPECT_TRUE(none->featurePrint.has_value());
    EXPECT_EQ(none->aesthetics, 0);
    EXPECT_FALSE(none->isUtility);
    EXPECT_NEAR(none->highlightsClipped, 0.5, 0.05);
    EXPECT_NEAR(none->shadowsClipped, 0.5, 0.05);
    EXPECT_NEAR(none->meanLuma, 0.5, 0.05);
    EXPECT_GT(none->frameSharpness, 0);

    // Has a box and one measurable eye but no quality. The outcome shows how each gap is filled:
    // quality becomes 0, and the openness is that of the single eye, 0.5.
    const FrameAnalyzer::FoundFace found{QRectF(0.4, 0.4, 0.2, 0.3), std::nullopt, FrameAnalyzer::EyeOutlines{eye(0.2, 0.1), std::nullopt}};
    const std::optional<FrameAnalysis> withFace = FrameAnalyzer::analyze(photo, shot, [&](const QImage &picture) {
        // The finder gets the picture at its own size, not the reduced grey copy.
        EXPECT_EQ(picture.size(), QSize(600, 400));
        return QList<FrameAnalyzer::FoundFace>{found};
    });
    ASSERT_TRUE(withFace.has_value());
    ASSERT_EQ(withFace->faces.size(), 1);
    EXPECT_EQ(withFace->faces[0].box, found.box);
    EXPECT_EQ(withFace->faces[0].quality, 0) << "no quality measured";
    EXPECT_FLOAT_EQ(withFace->faces[0].eyeOpenness.value_or(0), 0.5F);
    EXPECT_GT(withFace->faces[0].sharpness, 0);
}
