/*
 * Paints synthetic pictures and packs them into camera-like files. Pictures come from a seeded
 * generator or plain arithmetic, so each run paints the same pixels. The JPEG is built in passes
 * over one file on disk, while the CR3 is nested in memory and written once.
 */
#include "bench/BenchImages.h"

#include "KorveloCore/Imaging/ImageSource.h"
#include "tests/support/MultiPictureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

namespace BenchImages {

namespace {

// The file is closed on return, so exiv2 or a later read finds all the bytes.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The big-endian size counts its own four bytes and the type's four: a 26-byte payload gives 34.
// Boxes nest by passing one as another's payload.
QByteArray box(const char *type, const QByteArray &payload)
{
    QByteArray size(4, '\0');
    qToBigEndian(quint32(8 + payload.size()), size.data());
    return size + QByteArray(type, 4) + payload;
}

} // namespace

QImage photoLike(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // One draw of 0 to 23 shifts all three channels, so the noise is in brightness. The
            // masks wrap sums past 255: red 254 plus 23 becomes 21 at the right edge.
            const int n = int(noise.bounded(24u));
            line[x] = qRgb((x * 255 / size.width() + n) & 0xFF, (y * 255 / size.height() + n) & 0xFF, (x + y + n) & 0xFF);
        }
    }
    return image;
}

QImage tiled24MP()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < image.height(); y += 100)
        for (int x = 0; x < image.width(); x += 100)
            painter.fillRect(x, y, 100, 100, QColor::fromHsv((x + y) / 40 % 360, 120, 200));
    return image;
}

QString cameraJpeg(const QString &folder, bool withLargeThumbnail)
{
    const QString path = QDir(folder).filePath(withLargeThumbnail ? QStringLiteral("IMG_0001.JPG")
                                                                   : QStringLiteral("IMG_0002.JPG"));
    write(path, ImageSource::encodeJPEG(photoLike(QSize(6000, 4000)), 92));
    // exiv2 takes no thumbnail path: it looks beside the photo for the base name plus
    // "-thumb.jpg", here IMG_0001-thumb.jpg.
    const QString thumbnail = QFileInfo(path).dir().filePath(QFileInfo(path).completeBaseName() + "-thumb.jpg");
    write(thumbnail, ImageSource::encodeJPEG(photoLike(QSize(160, 107)), 80));
    QProcess::execute(QStringLiteral("exiv2"), {QStringLiteral("-i"), QStringLiteral("t"), QStringLiteral("insert"), path});
    QFile::remove(thumbnail);
    if (withLargeThumbnail) {
        // Added last, as a camera lays it out: its offsets count over the final segments.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        file.close();
        write(path, MultiPictureFile::withExtraImage(bytes, ImageSource::encodeJPEG(photoLike(QSize(1616, 1080)), 85)));
    }
    return path;
}

QString canonCr3(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("IMG_0003.CR3"));
    // The explicit lengths here and below keep the zero bytes, where a plain C string would end at
    // the first one.
    const QByteArray cmt1 = box("CMT1", QByteArray("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0", 26));
    const QByteArray preview = ImageSource::encodeJPEG(photoLike(QSize(1620, 1080)), 90);
    const QByteArray file = box("ftyp", QByteArray("crx \0\0\0\1crx isom", 16))
        + box("moov", box("uuid", QByteArray::fromHex("85c0b687820f11e08111f4ce462b6a48") + cmt1))
        + box("uuid", QByteArray::fromHex("eaf42b5e1c984b88b9fbb7dc406e4d16") + QByteArray(8, '\0') + preview)
        + box("mdat", QByteArray(1 << 20, '\x5a'));
    write(path, file);
    return path;
}

} // namespace BenchImages
