/*
 * Writes a two-picture DNG through libtiff. The preview's tags and rows go into IFD0 first, then
 * the linear sensor data into a sub-IFD that IFD0 points to. Both directories share describe for
 * their layout tags. libtiff applies tags and rows to its current directory, so each picture must
 * be finished with TIFFWriteDirectory before the next begins.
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

// The DNG specification's photometric interpretation for demosaiced sensor data, which
// libtiff's headers don't name.
constexpr int linearRaw = 34892;

struct DngCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// Sets the layout both pictures share: interleaved, uncompressed samples. One strip holds the
// whole picture, as its row count equals the height.
void describe(TIFF *tiff, QSize size, int samples, int bits, int photometric, uint32_t subfileType)
{
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, subfileType);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, size.height());
}

} // namespace

QString writeDng(const QString &folder, const QString &name, const DngFields &fields)
{
    const QString path = QDir(folder).filePath(name);
    std::unique_ptr<TIFF, DngCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tiff)
        throw std::runtime_error("Fixtures: can't create " + path.toStdString());

    // IFD0: the camera's preview, an uncompressed RGB picture, as small DNGs carry it.
    QImage preview(fields.previewSize, QImage::Format_RGB888);
    // From here on the size is read from the picture itself, since a given preview may differ from
    // previewSize.
    if (fields.preview.isNull())
        preview.fill(fields.previewColour);
    else
        preview = fields.preview.convertToFormat(QImage::Format_RGB888);
    describe(tiff.get(), preview.size(), 3, 8, PHOTOMETRIC_RGB, FILETYPE_REDUCEDIMAGE);
    static const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tiff.get(), TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff.get(), TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(tiff.get(), TIFFTAG_MAKE, "Korvelo");
    TIFFSetField(tiff.get(), TIFFTAG_MODEL, fields.model.toUtf8().constData());
    TIFFSetField(tiff.get(), TIFFTAG_UNIQUECAMERAMODEL, "Korvelo Test Camera");
    TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, fields.orientation);
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TIFFSetField(tiff.get(), TIFFTAG_COLORMATRIX1, 9, identity);
    TIFFSetField(tiff.get(), TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    static const float neutral[3] = {1, 1, 1};
    TIFFSetField(tiff.get(), TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    // The zero only reserves room for one offset. Because the tag announces one sub-IFD, libtiff
    // takes the next directory written as that sub-IFD and fills in its real offset.
    uint64_t subIfd[1] = {0};
    TIFFSetField(tiff.get(), TIFFTAG_SUBIFD, 1, subIfd);
    for (int y = 0; y < preview.height(); ++y)
        TIFFWriteScanline(tiff.get(), const_cast<uchar *>(preview.constScanLine(y)), uint32_t(y), 0);
    // Closes IFD0; the tags set after this belong to a new, empty directory.
    if (!TIFFWriteDirectory(tiff.get()))
        throw std::runtime_error("Fixtures: can't write the DNG preview of " + path.toStdString());

    // The sub-IFD: the sensor's data already demosaiced (LinearRaw), 16 bits a sample.
    describe(tiff.get(), fields.rawSize, 3, 16, linearRaw, 0);
    static const uint32_t white[1] = {65535};
    TIFFSetField(tiff.get(), TIFFTAG_WHITELEVEL, 1, white);
    std::vector<uint16_t> rawRow(size_t(fields.rawSize.width()) * 3);
    for (int x = 0; x < fields.rawSize.width(); ++x) {
        // Multiplying by 257 spreads 8 bits over the full 16: 255 becomes 65535, the white level
        // above, and 128 becomes 32896.
        rawRow[size_t(x) * 3] = uint16_t(fields.rawColour.red() * 257);
        rawRow[size_t(x) * 3 + 1] = uint16_t(fields.rawColour.green() * 257);
        rawRow[size_t(x) * 3 + 2] = uint16_t(fields.rawColour.blue() * 257);
    }
    // The picture is one flat colour, so the same row serves for each line.
    for (int y = 0; y < fields.rawSize.height(); ++y)
        TIFFWriteScanline(tiff.get(), rawRow.data(), uint32_t(y), 0);
    if (!TIFFWriteDirectory(tiff.get()))
        throw std::runtime_error("Fixtures: can't write the DNG data of " + path.toStdString());
    return path;
}

} // namespace Fixtures
