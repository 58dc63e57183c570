#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Small video files made by the ffmpeg program for tests.
namespace TestVideos {

// Runs ffmpeg with `arguments` after its quiet, overwriting options; a failure fails the
// running test.
void ffmpeg(const QStringList &arguments);

// A clip of one plain colour (an ffmpeg colour name) in an MPEG-4 file, H.264 with one
// key frame, whatever the path's extension; its folder is made when missing.
void plain(const QString &path, const QString &colour, QSize size, double seconds, int rate = 10);

// One video track a filter-graph source (such as "color=c=red:s=64x32:r=1:d=2"), in
// order, in an MPEG-4 file whatever the path's extension; H.264 at its fastest, for the
// large pictures of 360-degree cameras. With `sound` (an audio source such as
// "sine=frequency=440:d=2"), an AAC sound track after them.
void tracks(const QString &path, const QStringList &sources, const QString &sound = {});

// A 64 x 48 clip of one colour a second, each second beginning with a key frame; the last
// colour lasts `last` seconds.
void colourSeconds(const QString &path, const QStringList &colours, double last);

// A 480 x 360 clip at 25 frames a second that films the live clock from `shows` on for
// `clockSeconds`, then a grey wall, `seconds` long in all. With `recorded` its metadata
// gives that recording time, as a camera's does.
void filmedClock(const QString &path, const QDateTime &shows, int clockSeconds, int seconds,
                 const std::optional<QDateTime> &recorded = std::nullopt);

} // namespace TestVideos
