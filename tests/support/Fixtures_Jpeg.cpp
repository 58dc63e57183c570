/*
 * Assembles JPEG files from a turbojpeg picture and hand-built metadata segments. writeJpeg is the
 * centre: it wraps the Exif from exifPayload and any XMP packet as APP1 segments, has withSegments
 * put them into the encoded picture, and saves the result. writeNoisyJpegs and writeJpegWithXmp
 * only prepare fields for it. The Exif block is laid out by hand, so its offsets must match the
 * order in which its parts are joined.
 */
#include "tests/support/Fixtures.h"
#include "tests/support/TiffIfd.h"

#include "Platform/Files/AtomicFile.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtEndian>

#include <memory>
#include <stdexcept>
#include <vector>

#include <turbojpeg.h>

namespace Fixtures {

namespace {

// Exif tags the fixtures write.
enum Tag : quint16 {
    Compression = 0x0103,
    Make = 0x010F,
    Model = 0x0110,
    Orientation = 0x0112,
    JpegOffset = 0x0201,
    JpegLength = 0x0202,
    Rating = 0x4746,
    ExifPointer = 0x8769,
    ExifVersion = 0x9000,
    DateTimeOriginal = 0x9003,
    OffsetTimeOriginal = 0x9011,
    SubSecTimeOriginal = 0x9291,
};

const quint16 oldStyleJpeg = 6; // the Compression value of an IFD1 preview
const char xmpSignature[] = "http://ns.adobe.com/xap/1.0/";

QByteArray segment(uchar marker, const QByteArray &payload)
{
    // The 16-bit length field counts its own two bytes, so 65535 - 2 are left for the payload. A
    // payload of 10 bytes gets the length 12 and makes a segment of 14.
    if (payload.size() > 65533)
        throw std::length_error("Fixtures: a JPEG segment holds at most 65533 bytes");
    QByteArray bytes(4, '\0');
    bytes[0] = char(0xFF);
    bytes[1] = char(marker);
    qToBigEndian(quint16(payload.size() + 2), bytes.data() + 2);
    return bytes + payload;
}

// The encoder's JPEG with `segments` right after the start of image, in place of the
// JFIF segment the encoder writes, as cameras lay their files out.
QByteArray withSegments(const QByteArray &jpeg, const QByteArray &segments)
{
    // Starts after the two-byte start of image and steps over APP0 segments: the marker's 2 bytes
    // plus the length, which includes itself. A JFIF segment of length 16 moves the position from
    // 2 to 20.
    qsizetype position = 2;
    while (position + 4 <= jpeg.size() && uchar(jpeg[position]) == 0xFF && uchar(jpeg[position + 1]) == 0xE0)
        position += 2 + qFromBigEndian<quint16>(jpeg.constData() + position + 2);
    return jpeg.left(2) + segments + jpeg.mid(position);
}

void setAsciiUnlessEmpty(TiffIfd &ifd, quint16 tag, const QString &text)
{
    if (!text.isEmpty())
        ifd.setAscii(tag, text);
}

QByteArray exifPayload(const JpegFields &fields)
{
    const QByteArray preview = fields.previewSize.isEmpty() ? QByteArray() : encodeJpeg(fields.previewSize, fields.previewColour);
    TiffIfd image;
    setAsciiUnlessEmpty(image, Make, fields.make);
    setAsciiUnlessEmpty(image, Model, fields.model);
    if (fields.orientation)
        image.setShort(Orientation, quint16(fields.orientation));
    if (fields.rating)
        image.setShort(Rating, quint16(*fields.rating));
    image.setLong(ExifPointer, 0);

    TiffIfd photo;
    photo.setUndefined(ExifVersion, "0232");
    setAsciiUnlessEmpty(photo, DateTimeOriginal, fields.dateTimeOriginal);
    setAsciiUnlessEmpty(photo, SubSecTimeOriginal, fields.subSecTimeOriginal);
    setAsciiUnlessEmpty(photo, OffsetTimeOriginal, fields.offsetTimeOriginal);

    TiffIfd thumbnail;
    thumbnail.setShort(Compression, oldStyleJpeg);
    thumbnail.setLong(JpegOffset, 0);
    thumbnail.setLong(JpegLength, quint32(preview.size()));

    // Offsets count from the TIFF header, not from the "Exif" prefix, and the header takes 8
    // bytes. The parts follow as IFD0, Exif IFD, IFD1 and preview, in the order they are joined
    // below.
    const quint32 imageAt = 8;
    const quint32 photoAt = imageAt + image.length();
    const quint32 thumbnailAt = photoAt + photo.length();
    const quint32 previewAt = thumbnailAt + thumbnail.length();
    image.setLong(ExifPointer, photoAt);
    thumbnail.setLong(JpegOffset, previewAt);

    // The second argument is the offset of the next IFD: IFD0 links to IFD1 only when there is a
    // preview, and 0 ends the chain.
    QByteArray tiff = TiffIfd::header() + image.bytes(imageAt, preview.isEmpty() ? 0 : thumbnailAt)
        + photo.bytes(photoAt, 0);
    if (!preview.isEmpty())
        tiff += thumbnail.bytes(thumbnailAt, 0) + preview;
    // The explicit length keeps the two zero bytes, at which a plain C string would end.
    return QByteArray("Exif\0\0", 6) + tiff;
}

QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    AtomicFile::write(path, bytes);
    return path;
}

struct TurboJpegHandle
{
    void operator()(void *handle) const { tjDestroy(handle); }
};

} // namespace

QByteArray encodeJpeg(QSize size, const QColor &colour)
{
    QImage filled(size, QImage::Format_RGB888);
    filled.fill(colour);
    return encodeJpeg(filled);
}

QByteArray encodeJpeg(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::unique_ptr<void, TurboJpegHandle> encoder(tjInitCompress());
    unsigned char *jpeg = nullptr;
    unsigned long jpegSize = 0;
    // QImage pads its rows to 4 bytes, so the real row length is passed: 33 pixels take 99 bytes
    // but lie 100 apart. The null `jpeg` makes turbojpeg allocate the output, which tjFree must
    // release.
    if (!encoder
        || tjCompress2(encoder.get(), rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB,
                       &jpeg, &jpegSize, TJSAMP_420, 90, 0)
            != 0)
        throw std::runtime_error(std::string("Fixtures: JPEG encoding failed: ") + tjGetErrorStr2(encoder.get()));
    QByteArray bytes(reinterpret_cast<const char *>(jpeg), qsizetype(jpegSize));
    tjFree(jpeg);
    return bytes;
}

QString writeJpeg(const QString &folder, const QString &name, const JpegFields &fields)
{
    QByteArray segments;
    if (fields.exif)
        segments += segment(0xE1, exifPayload(fields));
    // sizeof counts the signature's closing zero byte, which the XMP segment needs between
    // signature and packet.
    if (!fields.xmp.isNull())
        segments += segment(0xE1, QByteArray(xmpSignature, sizeof xmpSignature) + fields.xmp);
    return writeFile(folder, name, withSegments(fields.picture.isNull() ? encodeJpeg(fields.size, fields.colour) : encodeJpeg(fields.picture), segments));
}

QStringList writeNoisyJpegs(const QString &folder, int first, int count, JpegFields fields)
{
    QDir().mkpath(folder);
    // RGB32 has one quint32 per pixel, so filling `width` numbers covers a row exactly. `fields`
    // is a copy, so the caller's picture stays as it was.
    fields.picture = QImage(640, 480, QImage::Format_RGB32);
    QStringList written;
    for (int i = first; i < first + count; ++i) {
        for (int y = 0; y < fields.picture.height(); ++y)
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(fields.picture.scanLine(y)), fields.picture.width());
        // Padded to four digits: 7 gives IMG_0007.JPG.
        written.append(writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), fields));
    }
    return written;
}

QString writeJpegWithXmp(const QString &folder, const QString &name, const XmpFields &fields)
{
    JpegFields jpeg;
    jpeg.exif = false;
    jpeg.xmp = xmpPacket(fields);
    return writeJpeg(folder, name, jpeg);
}

} // namespace Fixtures
