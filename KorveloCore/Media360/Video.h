#pragma once

#include <QSet>
#include <QString>

// Facts about ordinary video files.
namespace Video {

// "mov", "mp4", "m4v": lower-case extensions of ordinary video files.
const QSet<QString> &extensions();

// Whether a file is a video by its extension: an ordinary video or a 360-degree recording
// (a flat preview included). Reads no file.
bool isVideo(const QString &path);

} // namespace Video
