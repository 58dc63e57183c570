#include "KorveloCore/Imaging/ImageSource.h"

#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TiffIfd.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <iterator>

namespace {

QSize sizeOf(const QString &path)
{
    ImageSource source(path);
    const auto &properties = source.properties();
    if (!properties)
        return {};
    return QSize(properties->top.value("PixelWidth").toInt(), properties->top.value("PixelHeight").toInt());
}

// A sample with one chunk or section length replaced by one that runs far past the end, so
// the metadata library gives up on the whole file while its picture header stays whole.
QString damagedSample(const QTemporaryDir &dir, const QString &name, qsizetype at, bool littleEndian)
{
    QByteArray bytes = TestFiles::contents(ImageFiles::sample(name));
    if (littleEndian)
        qToLittleEndian<quint32>(0x7FFFFFF0, bytes.data() + at);
    else
        qToBigEndian<quint32>(0x7FFFFFF0, bytes.data() + at);
    const QString path = dir.filePath(QStringLiteral("damaged-") + name);
    TestFiles::put(path, bytes);
    return path;
}

// Exif whose pixel dimensions describe another, larger picture, as an export keeps them
// from its original.
QByteArray exifClaiming(quint32 width, quint32 height)
{
    TiffIfd ifd0, exif;
    ifd0.setLong(0x8769, 0);
    const quint32 exifOffset = 8 + ifd0.length();
    ifd0.setLong(0x8769, exifOffset);
    exif.setLong(0xA002, width);
    exif.setLong(0xA003, height);
    return QByteArray("Exif\0\0", 6) + TiffIfd::header() + ifd0.bytes(8, 0) + exif.bytes(exifOffset, 0);
}

} // namespace

// Damaged files keep the size their picture's header declares: the PNG's iTXt chunk, the
// WebP's EXIF chunk and the Photoshop document's resource section run past the end.
TEST(ImageSourceSize, DamagedFilesKeepTheirHeadersSize)
{
    QTemporaryDir dir;
    const struct
    {
        const char *sample;
        qsizetype lengthAt;
        bool littleEndian;
        QSize size; // as ExifTool reads the undamaged sample
    } rows[] = {
        {"PNG.png", 105, false, QSize(16, 16)},
        {"RIFF.webp", 86, true, QSize(1, 1)},
        {"Photoshop.psd", 30, false, QSize(8, 8)},
    };
    for (const auto &row : rows) {
        const QString path = damagedSample(dir, QString::fromLatin1(row.sample), row.lengthAt, row.littleEndian);
        EXPECT_EQ(sizeOf(path), row.size) << row.sample;
    }
}

// A HEIF image's size is that of its coded picture ("ispe"), whatever its Exif claims.
TEST(ImageSourceSize, HeifSizeIsTheCodedPictures)
{
    QTemporaryDir dir;
    const QString heic = Fixtures::writeHeic(dir.path(), QStringLiteral("export.heic"),
                                             {.size = QSize(300, 200), .exif = exifClaiming(6000, 4000)});
    EXPECT_EQ(sizeOf(heic), QSize(300, 200));
}

// A RAW file's size is the one LibRaw renders, without the sensor's masked borders that
// its TIFF directories count (values as LibRaw 0.20 reports them for these samples).
const struct
{
    const char *sample;
    QSize size;
} renderedRawSizes[] = {
    {"DNG.dng", QSize(3474, 2314)},
    {"Panasonic.rw2", QSize(3664, 2754)},
    {"Nikon.nef", QSize(3039, 2014)},
    {"CanonRaw.crw", QSize(3088, 2056)},
    // Its image data stripped, LibRaw can't open it: the Exif size (as ExifTool reads
    // it), not that of the preview its first directory describes.
    {"CanonRaw.cr2", QSize(3456, 2304)},
};

TEST(ImageSourceSize, RawSizeIsTheRenderedPictures)
{
    for (const auto &row : renderedRawSizes)
        EXPECT_EQ(sizeOf(ImageFiles::sample(QString::fromLatin1(row.sample))), row.size) << row.sample;
}

// A thread keeps one RAW reader for every file's size: no size depends on the file read
// before it, in whichever order they come.
TEST(ImageSourceSize, RawSizeDoesNotDependOnTheFileReadBefore)
{
    for (auto row = std::rbegin(renderedRawSizes); row != std::rend(renderedRawSizes); ++row) {
        EXPECT_EQ(sizeOf(ImageFiles::sample(QString::fromLatin1(row->sample))), row->size) << row->sample;
    }
}
