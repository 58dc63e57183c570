/*
 * Checks that a TIFF too large to decode whole can still yield a thumbnail when its layout allows
 * reading it in parts. quarters() writes a highly compressible picture as strips, tiles or one
 * single strip, and the test decodes each at 256 pixels and at full size. Memory is judged by the
 * growth of the process's peak around the small decode, and the picture by one sample from each
 * coloured quarter.
 */
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Support/PixelBudget.h"
#include "tests/support/Sanitized.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sys/resource.h>
#include <tiffio.h>
#include <vector>

namespace {

constexpr std::uint32_t side = 8704; // 289 MB of RGBA pixels: past the decode budget

struct TiffCloser
{
    // Closing also writes out the directory, so the file is complete once quarters() has returned
    // and its handle is gone.
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

enum class Layout { strips, tiles, oneStrip };

// A picture in four flat quarters (red, green / blue, white), deflated: a few hundred
// kilobytes that declare a quarter of a gigabyte of pixels.
QString quarters(const QString &path, Layout layout)
{
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // This setting belongs to the deflate codec, so libtiff accepts it only after the compression
    // has been chosen.
    TIFFSetField(tiff.get(), TIFFTAG_ZIPQUALITY, 1);
    const auto colour = [](std::uint32_t x, std::uint32_t y) {
        const bool right = x >= side / 2, bottom = y >= side / 2;
        return bottom ? (right ? QColor(Qt::white) : QColor(Qt::blue)) : (right ? QColor(Qt::green) : QColor(Qt::red));
    };
    // A row of `width` pixels from `x0` on, at height `y`.
    const auto rowOf = [&](std::uint32_t x0, std::uint32_t y, std::uint32_t width) {
        std::vector<uchar> pixels(std::size_t(width) * 3);
        for (std::uint32_t x = 0; x < width; ++x) {
            const QColor c = colour(x0 + x, y);
            pixels[std::size_t(x) * 3] = uchar(c.red());
            pixels[std::size_t(x) * 3 + 1] = uchar(c.green());
            pixels[std::size_t(x) * 3 + 2] = uchar(c.blue());
        }
        return pixels;
    };
    if (layout == Layout::tiles) {
        // 8704 is 17 tiles of 512, so no tile is padded. The colour border at 4352 falls in the
        // middle of the ninth tile, which is why tiles are put together line by line.
        constexpr std::uint32_t tile = 512;
        TIFFSetField(tiff.get(), TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff.get(), TIFFTAG_TILELENGTH, tile);
        for (std::uint32_t y = 0; y < side; y += tile) {
            for (std::uint32_t x = 0; x < side; x += tile) {
                std::vector<uchar> pixels;
                // The picture has just two different lines, one for each half, so they are made
                // once and repeated.
                const std::vector<uchar> top = rowOf(x, 0, tile), bottom = rowOf(x, side - 1, tile);
                for (std::uint32_t i = 0; i < tile; ++i) {
                    const std::vector<uchar> &line = y + i < side / 2 ? top : bottom;
                    pixels.insert(pixels.end(), line.begin(), line.end());
                }
                EXPECT_GE(TIFFWriteTile(tiff.get(), pixels.data(), x, y, 0, 0), 0);
            }
        }
        return path;
    }
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, layout == Layout::strips ? 16 : side);
    const std::vector<uchar> top = rowOf(0, 0, side), bottom = rowOf(0, side - 1, side);
    for (std::uint32_t y = 0; y < side; ++y) {
        std::vector<uchar> row = y < side / 2 ? top : bottom; // libtiff may encode in place
        EXPECT_GE(TIFFWriteScanline(tiff.get(), row.data(), y, 0), 0);
    }
    return path;
}

qint64 peakBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports the peak in kilobytes. It never falls while the process lives, so a decode is
    // measured by how far it pushes the mark up.
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

TEST(TiffBands, APictureLargerThanTheBudgetIsReadAtReducedSizeABandAtATime)
{
    QTemporaryDir dir;
    // The premise of all the rows: a picture within the budget would also decode at full size.
    ASSERT_FALSE(PixelBudget::fitsDecode(side, side, 4));
    const struct
    {
        const char *name;
        Layout layout;
        bool read;
    } rows[] = {
        {"strips of 16 rows", Layout::strips, true},
        {"tiles of 512", Layout::tiles, true},
        {"one strip of it all", Layout::oneStrip, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = quarters(dir.filePath(QString::fromLatin1(row.name) + ".tif"), row.layout);
        // Read after the file is written, so the writer's memory does not count. The full-size
        // attempt comes after the comparison for the same reason.
        const qint64 before = peakBytes();

        const QImage thumbnail = ImageDecoders::file(path, 256);
        if (!Sanitized::address) { // where freed memory kept aside makes the peak
            EXPECT_LT(peakBytes() - before, qint64(64) << 20) << "never the whole picture in memory";
        }
        EXPECT_TRUE(ImageDecoders::file(path, 0).isNull()) << "the whole picture is past the budget";
        // A single strip cannot be taken a band at a time, so even the thumbnail is refused.
        if (!row.read) {
            EXPECT_TRUE(thumbnail.isNull());
            continue;
        }
        ASSERT_EQ(thumbnail.size(), QSize(256, 256));
        // Each thumbnail pixel stands for 34 × 34 source pixels, more rows than one strip holds.
        // The samples sit in the middle of the quarters, 64 pixels from the colour borders, where
        // scaling cannot blend them.
        EXPECT_EQ(thumbnail.pixelColor(64, 64), QColor(Qt::red));
        EXPECT_EQ(thumbnail.pixelColor(192, 64), QColor(Qt::green));
        EXPECT_EQ(thumbnail.pixelColor(64, 192), QColor(Qt::blue));
        EXPECT_EQ(thumbnail.pixelColor(192, 192), QColor(Qt::white));
    }
}
