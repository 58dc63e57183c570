#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include <tiffio.h>

namespace Fixtures {

namespace {

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

double linear(int byte)
{
    const double v = byte / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

} // namespace

QString writeDng(const QString &folder, const QString &name, const QImage &picture, const QByteArray &xmp)
{
    const QString path = QDir(folder).filePath(name);
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tiff)
        throw std::runtime_error("Fixtures: can't create " + path.toStdString());
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    TIFF *t = tiff.get();
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
    TIFFSetField(t, TIFFTAG_MAKE, "Korvelo");
    TIFFSetField(t, TIFFTAG_MODEL, "Test Sensor");
    const uint16_t patternSize[2] = {2, 2};
    TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, patternSize);
    const uint8_t rggb[4] = {0, 1, 1, 2};
    TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, rggb);
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Korvelo Test Sensor");
    // XYZ (D65) to linear sRGB: the sensor sees in sRGB's own primaries.
    const float xyzToCamera[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f};
    TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, xyzToCamera);
    TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    const float neutral[3] = {1, 1, 1};
    TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    if (!xmp.isNull())
        TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.constData());

    std::vector<uint16_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red on even rows and columns, blue on odd ones, green between.
            const int channel = (y % 2) + (x % 2);
            const int byte = channel == 0 ? qRed(line[x]) : channel == 1 ? qGreen(line[x]) : qBlue(line[x]);
            row[std::size_t(x)] = uint16_t(std::lround(linear(byte) * 65535));
        }
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
            throw std::runtime_error("Fixtures: can't write " + path.toStdString());
    }
    return path;
}

} // namespace Fixtures
