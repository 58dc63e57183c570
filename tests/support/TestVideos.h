#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// Small video files made by the ffmpeg program for tests.
namespace TestVideos {

// Runs ffmpeg with `arguments` after its quiet, overwriting options; a failure fails the
// running test.
void ffmpeg(const QStringList &arguments);

// A clip of one plain colour (an ffmpeg colour name) in an MPEG-4 file, H.264 with one
// key frame, whatever the path's extension.
void plain(const QString &path, const QString &colour, QSize size, double seconds, int rate = 10);

} // namespace TestVideos
