#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// The contact sheet's quick way to a camera JPEG's thumbnail: the previews the camera
// embedded (the Exif thumbnail and the Multi-Picture large thumbnails), found by reading
// the segments before the first scan straight from the file, with no metadata library and
// no mapping of the whole file: the sheet asks for many thumbnails a second, and those
// would cost more than decoding the preview. Any thread.
namespace CameraJpeg {

struct Preview
{
    QSize pixels;
    QByteArray jpeg;
};

struct Contents
{
    QSize pixels;        // the main picture's
    int orientation = 1; // Exif, 1 to 8
    QList<Preview> previews; // those whose frame header reads, the Exif thumbnail first
};

// Absent when the file is no JPEG by its content and extension, or its segments before
// the first scan can't be read.
std::optional<Contents> read(const QString &path);

// The thumbnail for a sheet's cell of `maxPixel` from the embedded preview that the
// general path would choose (the smallest covering the size, shaped as the photo),
// decoded near that size (ImageDecoders::Fit::Near) and turned to `display` or else to
// the file's own orientation. Null when no preview reaches nine tenths of the size the
// photo can fill, or the file is a RAW file's or no JPEG: the caller then takes the
// general path.
QImage thumbnail(const QString &path, int maxPixel, std::optional<int> display);

// The loupe's full-size picture of a camera JPEG: the file mapped, its head walked without
// a metadata library, then read whole in one go while its own image is decoded, and
// turned to `display` or else to the file's own orientation. Null when an embedded
// preview reaches nine tenths of the picture (the general path serves that one) or the
// file is a RAW file's or no JPEG.
QImage fullPicture(const QString &path, std::optional<int> display);

} // namespace CameraJpeg
