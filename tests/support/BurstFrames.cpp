/*
 * Builds series of nearly identical pictures from photographs installed on the machine. burstFrame
 * chains the helpers: a shifted crop, a JPEG round trip, a slight brightening and a painted
 * ellipse, each returning a new image and leaving its input alone. The result depends only on the
 * picture and the index, so a series can be repeated; writeFrame saves a frame and then adds its
 * capture time.
 */
#include "tests/support/BurstFrames.h"

#include "tests/support/ImageFiles.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>

#include <algorithm>

namespace BurstFrames {

namespace {

const char folder[] = "/usr/share/backgrounds/mate/nature";

} // namespace

QStringList photographs()
{
    return QDir(QString::fromLatin1(folder)).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

QImage photograph(const QString &name)
{
    const QImage picture(QString::fromLatin1(folder) + QLatin1Char('/') + name);
    if (picture.isNull())
        return {};
    return picture.scaled(2048, 2048, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage shifted(const QImage &picture, double dx, double dy)
{
    // The crop keeps 96% of each side, so offsets up to 0.04 stay inside the picture; burstFrame
    // goes no further than 0.03.
    const int width = int(picture.width() * 0.96);
    const int height = int(picture.height() * 0.96);
    return picture.copy(int(picture.width() * dx), int(picture.height() * dy), width, height);
}

QImage recompressed(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    QImage read;
    read.loadFromData(bytes, "JPG");
    return read;
}

QImage brightened(const QImage &picture, int percent)
{
    QImage brighter = picture.convertToFormat(QImage::Format_RGB32);
    // Capped because a channel holds at most 255: 250 raised by 4 percent would be 260.
    const auto raise = [percent](int value) { return std::min(255, value * (100 + percent) / 100); };
    for (int y = 0; y < brighter.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(brighter.scanLine(y));
        for (int x = 0; x < brighter.width(); ++x)
            line[x] = qRgb(raise(qRed(line[x])), raise(qGreen(line[x])), raise(qBlue(line[x])));
    }
    return brighter;
}

QImage withHand(const QImage &picture, double x, double y)
{
    QImage copy = picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&copy);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(216, 160, 128));
    painter.drawEllipse(QPoint(int(copy.width() * x), int(copy.height() * y)), copy.width() / 12, copy.height() / 10);
    return copy;
}

QImage burstFrame(const QImage &picture, int index)
{
    if (index == 0)
        return picture;
    // Index 5 gives a drift of 0.01, 4 percent more brightness and an ellipse centred at 0.55 of
    // the width.
    const double drift = 0.01 * (index % 4);
    return withHand(brightened(recompressed(shifted(picture, drift, drift / 2), 75), 2 * (index % 3)), 0.45 + 0.02 * index, 0.5);
}

bool writeFrame(const QImage &picture, const QString &path, const QDateTime &captured)
{
    // Saving writes the file anew, so the capture time can only be set afterwards.
    if (!picture.save(path, "JPG", 90))
        return false;
    return ImageFiles::exiv2Modify(path, {QStringLiteral("set Exif.Photo.DateTimeOriginal ")
                                          + captured.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))});
}

} // namespace BurstFrames
