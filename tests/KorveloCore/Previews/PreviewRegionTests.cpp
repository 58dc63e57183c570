#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Previews/Preview.h"

#include "tests/support/ImageFiles.h"

#include <QFile>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

// A part of a real camera JPEG decoded alone against the same part cut from the whole
// picture, decoded and turned as the loupe's full-size picture is.
namespace {

// 71 × 47 pixels in 16 × 16 blocks of 4:2:0: both the right and the bottom edge cut a block.
const QString cameraJpeg = QStringLiteral(KORVELO_CAMERA_SAMPLES "/NikonD70.jpg");

QRect pixelsOf(const QRectF &fraction, QSize size)
{
    return QRect(qRound(fraction.x() * size.width()), qRound(fraction.y() * size.height()),
                 qRound(fraction.width() * size.width()), qRound(fraction.height() * size.height()));
}

// The region's picture against the whole's pixels under what it says it covers.
void expectCutFromWhole(const Preview::Region &region, const QImage &whole, const QRectF &asked)
{
    const QRect covered = pixelsOf(region.covered, whole.size());
    EXPECT_TRUE(region.covered.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(asked.intersected(QRectF(0, 0, 1, 1))))
        << "covers less than asked";
    ASSERT_EQ(region.picture.size(), covered.size());
    const QImage expected = whole.copy(covered).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(region.picture.convertToFormat(QImage::Format_RGB32), expected);
}

struct Part
{
    const char *name;
    QRectF fraction;
};

const std::array<Part, 6> parts{{
    {"whole", {0, 0, 1, 1}},
    {"top left, ends mid-block", {0, 0, 0.3, 0.4}},
    {"middle, every edge mid-block", {0.27, 0.33, 0.41, 0.29}},
    {"bottom right, the cut blocks", {0.62, 0.71, 0.38, 0.29}},
    {"one row near the bottom", {0.1, 0.98, 0.5, 0.02}},
    {"hanging over the right edge", {0.8, 0.1, 0.5, 0.5}},
}};

} // namespace

TEST(PreviewRegion, EqualsTheSamePartOfTheWholeInEveryOrientation)
{
    for (int display = 1; display <= 8; ++display) {
        const QImage whole = Preview::ownImage(cameraJpeg, 0, display);
        ASSERT_FALSE(whole.isNull());
        for (const Part &part : parts) {
            SCOPED_TRACE(testing::Message() << "orientation " << display << ", " << part.name);
            const std::optional<Preview::Region> region = Preview::region(cameraJpeg, part.fraction, display);
            ASSERT_TRUE(region);
            expectCutFromWhole(*region, whole, part.fraction);
        }
    }
}

// Where the screen shows fewer pixels than the part holds, the part comes reduced by the
// DCT's scaling, as the whole picture decoded at that scale would give it.
TEST(PreviewRegion, APartShownOnFewerPixelsIsTheSamePartOfTheWholeDecodedReduced)
{
    QFile file(cameraJpeg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const int reduction : {2, 4, 8}) {
        // The sample is 71 pixels wide: its reduced whole is that divided, rounded up.
        const QImage reduced = ImageDecoders::jpeg(bytes, (71 + reduction - 1) / reduction, ImageDecoders::Fit::Near);
        for (const int display : {1, 6}) {
            const Orientation turn = Orientation::fromExif(display);
            const QImage whole = turn.apply(reduced);
            const QSize shownSize = turn.apply(QImage(71, 47, QImage::Format_RGB32)).size();
            for (const Part &part : {parts[0], parts[2], parts[3]}) {
                SCOPED_TRACE(testing::Message() << "reduced " << reduction << ", orientation " << display << ", "
                                                << part.name);
                const QSize shown = pixelsOf(part.fraction, shownSize).size();
                const QSize onScreen(shown.width() / reduction, shown.height() / reduction);
                const std::optional<Preview::Region> region
                    = Preview::region(cameraJpeg, part.fraction, display, onScreen);
                ASSERT_TRUE(region);
                expectCutFromWhole(*region, whole, part.fraction);
                EXPECT_LE(region->picture.width(), shown.width() / reduction + 2);
            }
        }
    }
}

TEST(PreviewRegion, TurnsAsTheFileSaysWithoutAnOverride)
{
    QTemporaryDir dir;
    const QString turned = ImageFiles::copySample("NikonD70.jpg", dir.path());
    ASSERT_TRUE(ImageFiles::exiv2Modify(turned, {"set Exif.Image.Orientation 6"}));
    const QImage whole = Preview::ownImage(turned, 0, std::nullopt);
    ASSERT_EQ(whole.size(), QSize(47, 71));
    const QRectF asked(0.2, 0.55, 0.5, 0.3);
    const std::optional<Preview::Region> region = Preview::region(turned, asked, std::nullopt);
    ASSERT_TRUE(region);
    expectCutFromWhole(*region, whole, asked);
}

TEST(PreviewRegion, TheSampleIsAPhotographNotAFlatFill)
{
    // What makes the comparisons above worth anything.
    const std::optional<Preview::Region> region = Preview::region(cameraJpeg, {0.27, 0.33, 0.41, 0.29}, 1);
    ASSERT_TRUE(region);
    QSet<QRgb> colours;
    for (int y = 0; y < region->picture.height(); ++y)
        for (int x = 0; x < region->picture.width(); ++x)
            colours.insert(region->picture.pixel(x, y));
    EXPECT_GT(colours.size(), 100);
}

TEST(PreviewRegion, NoneOutsideThePictureNorForFilesNotDecodedInParts)
{
    EXPECT_FALSE(Preview::region(cameraJpeg, {1.2, 0.1, 0.3, 0.3}, 1));
    EXPECT_FALSE(Preview::region(QStringLiteral(KORVELO_CAMERA_SAMPLES "/Nikon.nef"), {0, 0, 1, 1}, 1));
    QTemporaryDir dir;
    // A progressive picture's part would cost nearly its whole.
    QImageWriter progressive(dir.filePath("progressive.jpg"), "jpeg");
    progressive.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressive.write(Preview::ownImage(cameraJpeg, 0, 1)));
    EXPECT_FALSE(Preview::region(progressive.fileName(), {0, 0, 1, 1}, 1));
    QFile cut(dir.filePath("cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(QByteArray("\xFF\xD8\xFF\xE1\x00\x10garbage", 13));
    cut.close();
    EXPECT_FALSE(Preview::region(cut.fileName(), {0, 0, 1, 1}, 1));
}
