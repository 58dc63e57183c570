/*
 * Paints repeatable test pictures and stores a picture as an uncompressed DNG through libtiff.
 * writeDng() keeps one colour of each pixel, as a sensor behind a colour filter does, and turns it
 * into 16-bit linear light. With a preview, the reduced RGB picture and the camera tags form the
 * first directory and the sensor data a sub-directory; without one, the sensor data is the first
 * directory and carries the camera tags itself.
 */
#include "tests/support/RenderFixtures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include <tiffio.h>

namespace RenderFixtures {

namespace {

// Closes the file when an exception leaves writeDng() as well as on return. TIFFClose also writes
// the directory still pending, which is how the sensor data's tags reach the file.
struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// Undoes the sRGB curve, giving 0 to 1: byte 128 comes out near 0.216, while bytes up to 10 take
// the straight part near black.
double linear(int byte)
{
    const double v = byte / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

} // namespace

namespace {

// The tags go into whichever directory is being built, so writeDng() calls this once, while the
// file's first directory is current.
void writeCameraTags(TIFF *t, const QByteArray &xmp)
{
    TIFFSetField(t, TIFFTAG_MAKE, "Korvelo");
    TIFFSetField(t, TIFFTAG_MODEL, "Test Sensor");
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Korvelo Test Sensor");
    // XYZ (D65) to linear sRGB: the sensor sees in sRGB's own primaries.
    const float xyzToCamera[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f};
    TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, xyzToCamera);
    TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    // Equal values say that a neutral grey gives the same level in all three channels, so the
    // picture's own colours need no white balance.
    const float neutral[3] = {1, 1, 1};
    TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    // Only a null array leaves the tag out; the test is not for an empty one.
    if (!xmp.isNull())
        TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.constData());
}

// The reduced picture a converter puts first in the file, 8-bit RGB.
bool writePreview(TIFF *t, const QImage &preview)
{
    const QImage rgb = preview.convertToFormat(QImage::Format_RGB888);
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
    // Rows go one at a time because QImage pads each to a multiple of four bytes: 3 pixels take 9
    // bytes of a 12-byte row.
    for (int y = 0; y < rgb.height(); ++y)
        if (TIFFWriteScanline(t, const_cast<uchar *>(rgb.constScanLine(y)), uint32_t(y), 0) < 0)
            return false;
    return true;
}

} // namespace

// The same size and seed give the same picture. Each ellipse uses up seven numbers of one
// sequence, so adding, dropping or moving a draw changes the scene.
QImage scene(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, size.width(), size.height());
    ground.setColorAt(0, QColor(40, 60, 90));
    ground.setColorAt(1, QColor(200, 170, 120));
    painter.fillRect(image.rect(), ground);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // One number drawn a statement, in the order GCC drew them as a call's arguments: that
    // order is the compiler's choice (clang goes left to right), and the scenes the tests'
    // tolerances were set on must not change with the compiler.
    QRandomGenerator random(seed);
    for (int i = 0; i < 160; ++i) {
        const int blue = random.bounded(30, 226);
        const int green = random.bounded(30, 226);
        const int red = random.bounded(30, 226);
        painter.setBrush(QColor(red, green, blue));
        // bounded() leaves out its upper end, which must lie above the lower one, hence the floors
        // of 1 and 2. A picture 300 wide gives 10 to 49, one 5 wide gives 1.
        const int w = random.bounded(std::max(size.width() / 30, 1), std::max(size.width() / 6, 2));
        // Height as tenths of the width, from 5 to 14: a width of 30 with 14 gives 42.
        const int heightTenths = random.bounded(5, 15);
        const int y = random.bounded(size.height());
        const int x = random.bounded(size.width());
        painter.drawEllipse(x, y, w, w * heightTenths / 10);
    }
    painter.end();
    return image;
}

// Throws std::runtime_error when a write reports failure. The file is finished when `tiff` is
// destroyed, which happens before the caller goes on with the path.
QString writeDng(const QString &folder, const QString &name, const QImage &picture, const QByteArray &xmp,
                 const QImage &preview)
{
    const QString path = QDir(folder).filePath(name);
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tiff)
        throw std::runtime_error("Fixtures: can't create " + path.toStdString());
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    TIFF *t = tiff.get();
    if (!preview.isNull()) {
        writeCameraTags(t, xmp);
        // The sensor data then follows in a sub-directory, as converters lay DNGs out.
        toff_t subDirectory = 0;
        // Must be set before the directory is written: it makes libtiff treat the next directory
        // as a child of this one and fill in the offset, for which 0 only holds the place.
        TIFFSetField(t, TIFFTAG_SUBIFD, 1, &subDirectory);
        // TIFFWriteDirectory also starts a fresh directory, so the tags set below describe the
        // sensor data alone.
        if (!writePreview(t, preview) || !TIFFWriteDirectory(t))
            throw std::runtime_error("Fixtures: can't write the preview of " + path.toStdString());
    }
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
    const uint16_t patternSize[2] = {2, 2};
    TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, patternSize);
    // 0, 1 and 2 are red, green and blue, row by row. The choice of channel in the loop below must
    // agree with this pattern.
    const uint8_t rggb[4] = {0, 1, 1, 2};
    TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, rggb);
    if (preview.isNull())
        writeCameraTags(t, xmp);

    std::vector<uint16_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red on even rows and columns, blue on odd ones, green between.
            const int channel = (y % 2) + (x % 2);
            const int byte = channel == 0 ? qRed(line[x]) : channel == 1 ? qGreen(line[x]) : qBlue(line[x]);
            // Byte 255 becomes 65535, and 128 about 14100.
            row[std::size_t(x)] = uint16_t(std::lround(linear(byte) * 65535));
        }
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
            throw std::runtime_error("Fixtures: can't write " + path.toStdString());
    }
    return path;
}

} // namespace RenderFixtures
