#pragma once

#include "tests/support/QStringPrinting.h"

#include <QColorSpace>
#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Real image files for the reader tests: the camera samples, pictures written by Qt's own
// JPEG writer, and metadata written or read by ExifTool as the independent tool.
namespace ImageFiles {

// Path of a camera sample (read-only: copy it before writing).
QString sample(const QString &name);
// Copies a camera sample into `folder` (as `name` or `as`), writable.
QString copySample(const QString &name, const QString &folder, const QString &as = {});

// A JPEG whose left half is red and right half blue, with a white block in its top-left
// corner, written by Qt (no Exif). Returns its path.
QString writeJpeg(const QString &path, QSize size, int quality = 90);

// Runs the exiv2 command-line tool with one modify command per entry ("set
// Exif.Image.Model Camera"); true on success. Fast enough to shape many fixtures.
bool exiv2Modify(const QString &path, const QStringList &commands);
// Runs ExifTool on a file, writing in place ("-overwrite_original") with the arguments
// given ("-EXIF:Make=Canon"); true on success.
bool exiftoolWrite(const QStringList &arguments, const QString &path);
// ExifTool's numeric view (-j -n) of files, one object per file in order, with the tags
// asked for (all when empty). One run for all files: the tool is slow to start.
QList<QJsonObject> exiftoolRead(const QStringList &paths, const QStringList &tags = {});

// The colour at a fraction (0..1) of a picture's width and height.
QColor colourAt(const QImage &image, double x, double y);

// Whether the middle of a picture is plainly green, as the fixtures' previews are beside
// their red main picture.
bool isGreen(const QImage &image);

// An 8 × 4 picture of one colour in `format`, tagged with `space` when it is valid.
QImage filled(const QColor &color, QImage::Format format, const QColorSpace &space);

} // namespace ImageFiles
