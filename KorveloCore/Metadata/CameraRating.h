#pragma once

#include <QDateTime>
#include <QString>

// The star rating (0 to 5) that a camera stored in a photo file: as an XMP rating, the
// TIFF/Exif Rating tag or in its maker's own maker note. Only the first part of the file is
// read and searched; the picture is never decoded. 0 means no stars or nothing found.
//
// Reading never fails: an unreadable or damaged file gives 0.
namespace CameraRating {

// The rating of this version of the file, read once per process. Safe on any thread; two
// threads that miss at once both read the file, and agree.
int cached(const QString &path, const QDateTime &modified);

// Reads the rating. `quick` skips the full metadata lookup (ImageSource) and only searches the
// file's bytes, which answers the same for ratings in its first 512 KiB.
int read(const QString &path, bool quick);

} // namespace CameraRating
