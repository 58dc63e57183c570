/*
 * Writes a single-picture RGB TIFF of one flat colour through libtiff: first the tags, then the
 * rows. Closing the handle at the end of writeTiff also writes the directory, so the file is
 * complete only once the function has returned.
 */
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <stdexcept>
#include <vector>

#include <tiffio.h>

namespace Fixtures {

namespace {

// Closes the file on each way out, including the throws.
struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// libtiff copies the text, so the temporary UTF-8 bytes need to last only for the call.
void setTextUnlessEmpty(TIFF *tiff, ttag_t tag, const QString &text)
{
    if (!text.isEmpty())
        TIFFSetField(tiff, tag, text.toUtf8().constData());
}

} // namespace

QString writeTiff(const QString &folder, const QString &name, const TiffFields &fields)
{
    const QString path = QDir(folder).filePath(name);
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tiff)
        throw std::runtime_error("Fixtures: can't create " + path.toStdString());
    const int width = fields.size.width();
    const int height = fields.size.height();
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // The whole picture is one strip.
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, height);
    setTextUnlessEmpty(tiff.get(), TIFFTAG_MAKE, fields.make);
    setTextUnlessEmpty(tiff.get(), TIFFTAG_MODEL, fields.model);
    setTextUnlessEmpty(tiff.get(), TIFFTAG_DATETIME, fields.dateTime);
    if (fields.orientation)
        TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, fields.orientation);
    // This tag takes a byte count before its data, as a packet isn't handled as a zero-ended
    // string.
    if (!fields.xmp.isNull())
        TIFFSetField(tiff.get(), TIFFTAG_XMLPACKET, uint32_t(fields.xmp.size()), fields.xmp.constData());

    // Three bytes per pixel, 144 for a width of 48. The row is filled once and written for each
    // line.
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 3] = uchar(fields.colour.red());
        row[size_t(x) * 3 + 1] = uchar(fields.colour.green());
        row[size_t(x) * 3 + 2] = uchar(fields.colour.blue());
    }
    for (int y = 0; y < height; ++y)
        if (TIFFWriteScanline(tiff.get(), row.data(), uint32_t(y), 0) < 0)
            throw std::runtime_error("Fixtures: can't write " + path.toStdString());
    return path;
}

} // namespace Fixtures
