#pragma once

#include "KorveloCore/Media360/PanoRig.h"

#include <glm/mat3x3.hpp>

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Insta360 camera files: the names that tie one recording's files together, and the
// records the camera writes at the end of each file. Every function is thread-safe, reads
// at most the file's tail and records, and never fails: an unreadable or malformed file
// gives the negative answer (false, none, empty).
namespace Insta360 {

// "insv", "lrv".
const QSet<QString> &extensions();

// The text shared by every file of one recording (both lenses' .insv, the .lrv preview,
// a flat recording's .mp4): date "_" time "_" running number, e.g. 20240512_101500_007.
// None for a name outside the camera's naming. Reads no file.
std::optional<QString> recordingKey(const QString &path);

// Which lens a per-lens video holds: VID_date_time_00_number.insv is lens 0, ..._10_...
// lens 1; none for any other name. Reads no file.
std::optional<int> lensIndex(const QString &path);

// The file of a recording whose trailer describes it: the lens-0 video, else the first
// .lrv preview, else the first file; none for no files.
std::optional<QString> recordsFile(const QStringList &paths);

// Whether an .lrv preview is a flat picture rather than two fisheye circles. Previews
// named LRV_date_time_NN_number are never flat and are decided from the name; for others
// the file's records are read once per process and the answer remembered.
bool isFlatLRV(const QString &path);

// The camera model the file records about itself.
std::optional<QString> model(const QString &path);

// Where one record's payload lies in the file.
struct RecordRange
{
    quint64 offset = 0;
    qint64 size = 0;
};

// The record table from the trailer at the end of the file; empty without a valid trailer.
QMap<quint8, RecordRange> records(const QString &path);
// Up to `range.size` bytes of one record (fewer when the file ends sooner); none when the
// file can't be opened or read.
std::optional<QByteArray> read(const QString &path, RecordRange range);
// The same bytes handed to `take` in pieces of `pieceSize` bytes, the last fewer, while the
// disk reads the rest ahead: a record of tens of megabytes is worked on as it arrives and
// never held whole. False when the file can't be opened or read, after the pieces before.
bool readInPieces(const QString &path, RecordRange range, qint64 pieceSize, const std::function<void(QByteArrayView)> &take);

// The rig of one recording's files (both lenses' videos, the preview): lens pictures and
// calibration, the frame clock and the gyroscope's motion; none without the records file,
// its description record or a valid calibration, or when the first picture can't be
// measured. Blocks while the files are read: off the main thread.
std::optional<PanoRig> rig(const QStringList &paths);

// The number of video tracks of a file; 0 when it can't be read. Blocks.
int videoTracks(const QString &path);

// Motion from the camera's motion record (20-byte samples: microseconds, then three
// accelerometer and three gyroscope readings centred on 32768), the sensors' full-scale
// ranges (g, degrees a second) and the matrix carrying the sensor's axes into the rig's.
// None for fewer than 11 samples.
std::optional<PanoMotion> motion(const QByteArray &record, float accelRange, float gyroRange, const glm::mat3 &axes);

// The sensor-to-rig axes of each camera model whose motion is understood.
const QHash<QString, glm::mat3> &sensorAxes();

} // namespace Insta360
