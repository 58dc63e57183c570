/*
 * Builds the recording in two steps: a temporary MP4 with a red and a blue track, then an .insv
 * made from its bytes and a trailer with the camera name, the lens calibration and, if asked,
 * motion samples. hueAt() sorts one pixel of a picture into the lens colours, so a test can tell
 * which lens it shows.
 */
#include "tests/support/DualFisheyeRecording.h"

#include "tests/support/Insta360Trailer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QColor>
#include <QFile>
#include <QList>
#include <QStringList>

#include <utility>

namespace DualFisheyeRecording {

namespace {

// A Mei calibration of two lenses, each on a square picture `side` pixels wide and centred
// on it, focal length 100: one looking ahead, one behind.
QByteArray twoPictureCalibration(int side)
{
    // Forty fields: the lens count, two blocks of 19 starting at 1 and 20, and a last one at 39.
    // For a side of 256 each block gets focal lengths of 100, a centre of 128 and a size of 256.
    QStringList pieces(40, QStringLiteral("0"));
    pieces[0] = "2";
    for (int b : {0, 19}) {
        pieces[1 + b] = "1";
        pieces[2 + b] = pieces[3 + b] = "100";
        pieces[4 + b] = pieces[5 + b] = QString::number(side / 2);
        pieces[17 + b] = QString::number(side);
    }
    pieces[39] = QString::number(3 << 16);
    return pieces.join('_').toUtf8();
}

// A camera at rest, 100 samples a second: no turn, the accelerometer along the rig's -Y.
QByteArray restingMotion(int count)
{
    QByteArray record;
    for (int i = 0; i < count; ++i) {
        // Time advances 10000 a sample, which at 100 samples a second means microseconds; 400
        // samples cover four seconds, longer than the tracks.
        record += Insta360Trailer::littleEndian(quint64(i) * 10000, 8);
        // Readings are unsigned with 32768 as zero, so this first value means -1024 and the other
        // five mean none.
        record += Insta360Trailer::littleEndian(32768 - 1024, 2) + Insta360Trailer::littleEndian(32768, 2) + Insta360Trailer::littleEndian(32768, 2);
        record += Insta360Trailer::littleEndian(32768, 2) + Insta360Trailer::littleEndian(32768, 2) + Insta360Trailer::littleEndian(32768, 2);
    }
    return record;
}

} // namespace

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &camera, bool withMotion)
{
    using Insta360Trailer::textField;
    const QString movie = dir.filePath(name + ".mp4");
    TestVideos::tracks(movie, {"color=c=red:s=256x256:r=10:d=2", "color=c=blue:s=256x256:r=10:d=2"});
    const QString path = dir.filePath(name + ".insv");
    QList<std::pair<quint8, QByteArray>> records{{1, textField(2, camera) + textField(54, twoPictureCalibration(256))}};
    if (withMotion)
        records.append({3, restingMotion(400)});
    Insta360Trailer::write(path, records, TestFiles::contents(movie));
    QFile::remove(movie);
    return path;
}

Hue hueAt(const QImage &image, QPointF fraction)
{
    // Fractions must stay below 1: exactly 1 would give a coordinate just past the last pixel.
    const QColor c = image.pixelColor(int(fraction.x() * image.width()), int(fraction.y() * image.height()));
    if (c.red() < 40 && c.green() < 40 && c.blue() < 40)
        return Hue::black;
    if (c.red() > 180 && c.blue() < 60)
        return Hue::red;
    if (c.blue() > 180 && c.red() < 60)
        return Hue::blue;
    return Hue::mixed;
}

} // namespace DualFisheyeRecording
