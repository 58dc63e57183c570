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

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <random>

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

// The camera JPEG of `photo` (6000 by 4000) with its Exif thumbnail, before its large
// thumbnail is added.
QByteArray withoutPreview(const QString &folder, const QImage &photo)
{
    if (photo.isNull())
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("DSC00000.JPG"));
    write(path, withExif(ImageSource::encodeJPEG(photo, 92)));
    // exiv2 takes the thumbnail from a file beside the photo named after it.
    const QString thumbnail = QFileInfo(path).dir().filePath(QFileInfo(path).completeBaseName() + "-thumb.jpg");
    const QImage small = photo.scaled(QSize(160, 107), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    write(thumbnail, ImageSource::encodeJPEG(small, 80));
    QProcess::execute(QStringLiteral("exiv2"), {QStringLiteral("-i"), QStringLiteral("t"), QStringLiteral("insert"), path});
    QFile::remove(thumbnail);
    const QByteArray bytes = readAll(path);
    QFile::remove(path);
    return bytes;
}

} // namespace

QByteArray cameraJpegWithoutPreview(const QString &folder)
{
    return withoutPreview(folder, natural(QSize(6000, 4000)));
}

QString cameraJpeg(const QString &folder, const QImage &inset)
{
    return cameraJpegOf(folder, QStringLiteral("DSC01234.JPG"), showing(QSize(6000, 4000), inset));
}

QString cameraJpegOf(const QString &folder, const QString &name, const QImage &picture)
{
    const QByteArray photo = withoutPreview(folder, picture);
    if (photo.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(name);
    // Added last, as a camera lays it out: its offsets count over the final segments.
    const QImage preview = picture.scaled(QSize(1616, 1080), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray large = ImageSource::encodeJPEG(preview, 85);
    return write(path, MultiPictureFile::withExtraImage(photo, large)) ? path : QString();
}

QString canonCr3(const QString &folder)
{
    const QImage preview = natural(QSize(1620, 1080));
    if (preview.isNull())
        return {};
    return canonCr3(folder, QStringLiteral("IMG_0003.CR3"), ImageSource::encodeJPEG(preview, 92));
}

QString canonCr3(const QString &folder, const QString &name, const QByteArray &previewJpeg)
{
    const QString path = QDir(folder).filePath(name);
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
                                       QByteArray(8, '\0') + box("PRVW", QByteArray(16, '\0') + previewJpeg));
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

namespace {

const char *const shootPhotographs[] = {
    photographFile,
    "/usr/share/backgrounds/mate/nature/Storm.jpg",
    "/usr/share/backgrounds/mate/nature/Wood.jpg",
    "/usr/share/backgrounds/mate/nature/TwoWings.jpg",
    "/usr/share/backgrounds/mate/nature/LadyBird.jpg",
    "/usr/share/backgrounds/mate/nature/Garden.jpg",
    "/usr/share/backgrounds/mate/nature/YellowFlower.jpg",
    "/usr/share/backgrounds/mate/nature/Aqua.jpg",
    "/usr/share/backgrounds/mate/nature/Dune.jpg",
    "/usr/share/backgrounds/mate/nature/RainDrops.jpg",
    "/usr/share/backgrounds/mate/nature/Blinds.jpg",
};

// Each photograph decoded once: a shoot visits them in turn.
QImage shootPhotograph(int index)
{
    static const QList<QImage> decoded = [] {
        QList<QImage> images;
        for (const char *file : shootPhotographs)
            images.append(QImage(QString::fromLatin1(file)).convertToFormat(QImage::Format_RGB32));
        return images;
    }();
    return decoded.at(index);
}

// A sensor's noise: each channel of each pixel moved by a normal variate of about 6
// levels, brighter and darker alike, as a camera's photos at ISO 1600 to 3200 show after
// its processing. The variates are drawn once; a fast generator picks among them, so that
// a 24-megapixel photo takes a fraction of a second.
void addSensorNoise(QImage &picture, quint32 seed)
{
    static const std::array<int, 4096> variates = [] {
        std::array<int, 4096> drawn{};
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0, 6);
        for (int &variate : drawn)
            variate = int(std::lround(noise(random)));
        return drawn;
    }();
    quint64 state = (quint64(seed) + 1) * 0x9E3779B97F4A7C15ULL;
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const auto moved = [&](int channel, int shift) {
                return std::clamp(channel + variates[(state >> shift) & 4095], 0, 255);
            };
            line[x] = qRgb(moved(qRed(line[x]), 4), moved(qGreen(line[x]), 20), moved(qBlue(line[x]), 36));
        }
    }
}

} // namespace

QImage shootPhoto(int number, QSize size)
{
    constexpr int count = int(std::size(shootPhotographs));
    const QImage source = shootPhotograph(number % count);
    if (source.isNull())
        return {};
    // Scaled to cover 1.25 times the size, so each round's crop lies somewhere else.
    const QImage scaled = source.scaled(size * 1.25, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int round = number / count;
    const QPoint corner(round * 7 % 5 * (scaled.width() - size.width()) / 4,
                        round * 3 % 5 * (scaled.height() - size.height()) / 4);
    QImage picture = scaled.copy(QRect(corner, size)).mirrored(round % 2 == 1, false);
    addSensorNoise(picture, quint32(number) + 1);
    return picture;
}

} // namespace BenchPhotos
