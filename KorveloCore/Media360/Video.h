#pragma once

#include <QDateTime>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Facts about ordinary video files, and the pictures and texts that show them.
namespace Video {

// The lower-case extensions of every video file a camera writes ("mp4", "mov", "mxf",
// "mts", "braw", ... and "insv"): the one list the ingests, the sheet and the file kinds
// share, so a clip an ingest copies is also one the sheet shows and an audit misses.
const QSet<QString> &extensions();

// Whether a file is a video by its extension: an ordinary video or a 360-degree recording
// (a flat preview included). Reads no file.
bool isVideo(const QString &path);

// The keys under which the media layer lists a clip's camera make and model: QuickTime
// metadata first, then the common and user-data items.
const QStringList &makeKeys();
const QStringList &modelKeys();

// What a clip says of itself. The initial value is also the answer for a file that
// can't be read.
struct Facts
{
    std::optional<QDateTime> created; // UTC
    int width = 0;  // as displayed: after the track's quarter turns
    int height = 0;
    double seconds = 0;
    QString make; // empty when the file names none
    QString model;
    bool theta = false; // it carries a RICOH maker note
};

// The facts of a clip; each that can't be read keeps its initial value. Blocks while the
// file is read: off the main thread.
Facts facts(const QString &path);

// A still for a clip's thumbnail, upright, its longest side at most `maxPixel` (full size
// without): the key frame at one second into clips longer than two, else the first; for a
// 360-degree recording, a flat view of it. Null when there is none. Blocks.
QImage posterFrame(const QString &path, std::optional<int> maxPixel);

// "m:ss" under an hour, else "h:mm:ss", of the whole seconds nearest; empty for a length
// that is no number.
QString durationText(double seconds);

} // namespace Video
