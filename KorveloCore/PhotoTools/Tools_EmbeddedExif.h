#pragma once

#include "KorveloCore/Metadata/Embedded/TiffEdit.h"
#include "KorveloCore/Photos/Photo.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The photo tools' writes into the EXIF of JPEG, TIFF and HEIC files: capture dates and
// resolution. Only the bytes that hold the values change, or a directory that must grow
// is copied after the structure; the picture is never decoded. Any thread; every write
// holds XMP::fileLock() across read, edit and write.
namespace Tools {

// The values to set in IFD0 (`image`) and in the Exif directory, each in the byte order
// of the structure they go into.
struct ExifValues
{
    QList<TiffEdit::TagValue> image;
    QList<TiffEdit::TagValue> exif;
};
using ExifEdit = std::function<ExifValues(const TiffStructure &)>;

// Sets the values the edit gives in the EXIF of a JPEG (a new EXIF segment when it has
// none), a TIFF file or a HEIC file's Exif item (added when there is none), through a
// hidden ".kv-tool-" temporary that must hold the same picture and read back with the new
// values before it replaces the file. Values the file already holds are not written
// again, and nothing is written when it holds them all. The whole file is kept once under
// `backupRoot` before its first rewrite. Throws XMP::WriteError and leaves the file as it
// was: wouldBreakFile for a Photoshop document and a temporary that does not read back,
// signedFile for a file with Content Credentials, cannotEdit for a structure this can't
// edit safely, and the safety copy's and the file's errors.
void rewriteMetadata(const QString &path, const ExifEdit &edit, const std::optional<QString> &backupRoot);

// Writes the capture date where the photo keeps its metadata: a Photoshop document's own
// packet (refused when it carries Content Credentials), the EXIF of a JPEG, TIFF or HEIC
// file (the whole second and the hundredths, rounded to the nearest hundredth, for the
// original and the digitized time, and each capture date the file's own XMP already holds:
// xmp:CreateDate, exif:DateTimeOriginal, photoshop:DateCreated), or the sidecar. The old
// version is kept once under
// `backupRoot`. Throws XMP::WriteError and leaves the file as it was.
void setCaptureDate(const Photo &photo, const QDateTime &date, const std::optional<QString> &backupRoot);

// Sets the resolution in pixels per inch: in the EXIF of a JPEG, TIFF or HEIC file, else
// in the photo's sidecar. Throws XMP::WriteError and leaves the file as it was:
// wouldBreakFile for a Photoshop document, and the writes' failures.
void setResolution(const Photo &photo, double ppi, const std::optional<QString> &backupRoot);

} // namespace Tools
