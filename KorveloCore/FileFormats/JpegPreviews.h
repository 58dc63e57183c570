#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSize>

#include <optional>

// What the segments before a camera JPEG's first scan tell a thumbnail maker, read without
// any metadata library: the main picture's size, its Exif orientation and where the
// previews the camera embedded lie — the thumbnail of the Exif segment's IFD1 and the
// large thumbnails of the Multi-Picture segment. Pure; any thread.
namespace JpegPreviews {

struct Place
{
    qint64 offset = 0; // of the preview's SOI in the file
    qint64 size = 0;
    friend bool operator==(const Place &, const Place &) = default;
};

struct Head
{
    QSize pixels;         // in the main picture's frame header
    int orientation = 1;  // Exif IFD0's; a missing or unknown value reads as 1
    QList<Place> previews; // the Exif thumbnail first, then the large thumbnails
};

// Absent unless `head`, the file's first bytes, reaches the main picture's first scan
// through well-formed segments and a frame header: a head cut short may be read again
// with more of the file.
std::optional<Head> read(QByteArrayView head);

} // namespace JpegPreviews
