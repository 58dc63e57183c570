#include "bench/BenchPhotos.h"

#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "tests/support/MultiPictureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

namespace BenchPhotos {

namespace {

const char photographFile[] = "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray box(const char *type, const QByteArray &payload)
{
    QByteArray size(4, '\0');
    qToBigEndian(quint32(8 + payload.size()), size.data());
    return size + QByteArray(type, 4) + payload;
}

QByteArray uuidBox(const char *userType, const QByteArray &payload)
{
    return box("uuid", QByteArray::fromHex(userType) + payload);
}

QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// The photograph's Exif segment as its camera wrote it, maker notes and all.
QByteArray cameraExif()
{
    const QByteArray source = readAll(QString::fromLatin1(photographFile));
    for (const JpegSegments::Segment &segment : JpegSegments::walk(source).segments) {
        if (segment.marker == JpegSegments::APP1 && JpegSegments::hasSignature(source, segment, QByteArrayView("Exif\0\0", 6)))
            return source.sliced(segment.offset, segment.size);
    }
    return {};
}

QByteArray withExif(const QByteArray &jpeg)
{
    return jpeg.first(2) + cameraExif() + jpeg.sliced(2);
}

// The photograph filling 6000 by 4000, made once: scaling 18 megapixels smoothly takes
// seconds.
const QImage &filled24MP()
{
    static const QImage image = [] {
        const QImage source(QString::fromLatin1(photographFile));
        if (source.isNull())
            return QImage();
        const QSize size(6000, 4000);
        const QImage scaled = source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return scaled.copy(QRect(QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2), size))
            .convertToFormat(QImage::Format_RGB32);
    }();
    return image;
}

} // namespace

QString photograph()
{
    const QString path = QString::fromLatin1(photographFile);
    return QFileInfo::exists(path) ? path : QString();
}

QImage natural(QSize size)
{
    const QImage &full = filled24MP();
    if (full.isNull())
        return {};
    if (size == full.size())
        return full;
    const QImage scaled = full.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy(QRect(QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2), size));
}

namespace {

// The photograph at `size`, with `inset` (when given) painted in its middle, a third of its
// height high, pixel for pixel without smoothing: what a camera's photo of a screen shows.
QImage showing(QSize size, const QImage &inset)
{
    QImage picture = natural(size);
    if (picture.isNull() || inset.isNull())
        return picture;
    const int side = size.height() / 3;
    QPainter(&picture).drawImage(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side), inset);
    return picture;
}

QByteArray withoutPreview(const QString &folder, const QImage &inset)
{
    const QImage photo = showing(QSize(6000, 4000), inset);
    if (photo.isNull())
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("DSC00000.JPG"));
    write(path, withExif(ImageSource::encodeJPEG(photo, 92)));
    // exiv2 takes the thumbnail from a file beside the photo named after it.
    const QString thumbnail = QFileInfo(path).dir().filePath(QFileInfo(path).completeBaseName() + "-thumb.jpg");
    write(thumbnail, ImageSource::encodeJPEG(natural(QSize(160, 107)), 80));
    QProcess::execute(QStringLiteral("exiv2"), {QStringLiteral("-i"), QStringLiteral("t"), QStringLiteral("insert"), path});
    QFile::remove(thumbnail);
    const QByteArray bytes = readAll(path);
    QFile::remove(path);
    return bytes;
}

} // namespace

QByteArray cameraJpegWithoutPreview(const QString &folder)
{
    return withoutPreview(folder, {});
}

QString cameraJpeg(const QString &folder, const QImage &inset)
{
    const QByteArray photo = withoutPreview(folder, inset);
    if (photo.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("DSC01234.JPG"));
    // Added last, as a camera lays it out: its offsets count over the final segments.
    const QByteArray large = ImageSource::encodeJPEG(showing(QSize(1616, 1080), inset), 85);
    return write(path, MultiPictureFile::withExtraImage(photo, large)) ? path : QString();
}

QString canonCr3(const QString &folder)
{
    const QImage photo = natural(QSize(6000, 4000));
    if (photo.isNull())
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("IMG_0003.CR3"));
    // IFD0 with the orientation alone; the rest of the directories are sized as a camera's.
    const QByteArray cmt1 = box("CMT1", QByteArray("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0", 26)
                                            + QByteArray(700, '\0'));
    const QByteArray canon = box("CNCV", QByteArray("CanonCR3_001/01.09.00/00.00.00")) + box("CCTP", QByteArray(24, '\0'))
        + box("CTBO", QByteArray(84, '\0')) + cmt1 + box("CMT2", randomBytes(1800, 2))
        + box("CMT3", randomBytes(44'000, 3)) + box("CMT4", randomBytes(400, 4))
        + box("THMB", QByteArray(16, '\0') + ImageSource::encodeJPEG(natural(QSize(160, 120)), 80));
    QByteArray tracks;
    for (quint32 track = 1; track <= 4; ++track)
        tracks += box("trak", randomBytes(1200, 10 + track));
    const QByteArray movie = box("moov", uuidBox("85c0b687820f11e08111f4ce462b6a48", canon)
                                             + box("mvhd", QByteArray(100, '\0')) + tracks);
    const QByteArray xmp = uuidBox("be7acfcb97a942e89c71999491e3afac", QByteArray(8'000, ' '));
    const QByteArray preview = uuidBox("eaf42b5e1c984b88b9fbb7dc406e4d16",
                                       QByteArray(8, '\0') + box("PRVW", QByteArray(16, '\0')
                                                                         + ImageSource::encodeJPEG(natural(QSize(1620, 1080)), 92)));
    const QByteArray sensor = box("mdat", randomBytes(24 * 1024 * 1024, 1));
    return write(path, box("ftyp", QByteArray("crx \0\0\0\1crx isom", 16)) + movie + xmp + preview + sensor) ? path
                                                                                                          : QString();
}

QString phoneHeic(const QString &folder)
{
    const QImage photo = natural(QSize(4032, 3024));
    if (photo.isNull())
        return {};
    const QString source = QDir(folder).filePath(QStringLiteral("phone-source.jpg"));
    const QString path = QDir(folder).filePath(QStringLiteral("IMG_0004.HEIC"));
    write(source, withExif(ImageSource::encodeJPEG(photo, 95)));
    const int status = QProcess::execute(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("60"), QStringLiteral("-t"),
                                                                      QStringLiteral("320"), QStringLiteral("-o"), path, source});
    QFile::remove(source);
    return status == 0 ? path : QString();
}

} // namespace BenchPhotos
