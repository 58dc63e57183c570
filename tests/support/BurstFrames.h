#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Bursts made from real photographs (the MATE desktop's nature backgrounds, Debian's
// mate-backgrounds): the frames a photographer's camera makes of one scene, each a little
// different, and different scenes to tell them from.
namespace BurstFrames {

// The photographs available, by file name; empty when the package is missing.
QStringList photographs();
// One of them scaled to 2048 pixels on its long side; null when missing.
QImage photograph(const QString &name);

// The picture as the camera sees it moved: a window of 96 % of the picture, its corner
// moved by the given fractions of the width and height.
QImage shifted(const QImage &picture, double dx, double dy);
// The picture written as a JPEG of the given quality and read back.
QImage recompressed(const QImage &picture, int quality);
// Every channel raised by the given per cent.
QImage brightened(const QImage &picture, int percent);
// A skin-coloured hand over the picture, its centre at the given fractions.
QImage withHand(const QImage &picture, double x, double y);

// Frame `index` of a burst of `picture`: the camera drifting, light and compression
// changing, the hand moving, all together as they do between real frames.
QImage burstFrame(const QImage &picture, int index);

// Writes the picture as a JPEG at `path` with `captured` as its EXIF capture time (local
// wall-clock time, whole seconds). True on success.
bool writeFrame(const QImage &picture, const QString &path, const QDateTime &captured);

} // namespace BurstFrames
