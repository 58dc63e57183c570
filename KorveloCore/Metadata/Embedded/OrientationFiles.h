#pragma once

#include <QString>

#include <optional>

// Where a photo's orientation is kept: its EXIF, its XMP, and the bytes of the photo file
// that hold it. The orientation as a value is `Orientation`.
namespace OrientationFiles {

// The EXIF orientation a file carries, 1 when it has none: a Photoshop document's from
// its XMP, a HEIF file's from the transforms of its primary image (which is how HEIF
// readers show it, whatever its Exif says), any other file's from its image properties.
// Never fails.
qint64 ofFile(const QString &path);
// A HEIF file's from the transforms of its primary image, the turn its decoders show it
// in; none for any other file, and when its boxes can't be read.
std::optional<qint64> ofHeifFile(const QString &path);
// tiff:Orientation of XMP text as a decimal integer (optional sign, any value); none
// when the property is missing or is no integer.
std::optional<qint64> read(const QString &xmp);
// The text with tiff:Orientation set to the number, or removed when there is none.
QString patch(const QString &xmp, std::optional<qint64> exif);

// Writes EXIF orientation `exif` (1 to 8) into a JPEG, TIFF, HEIF or Photoshop file
// whose metadata lives inside: only the bytes that hold it change, or the smallest
// structure that can hold it is added, and tiff:Orientation in the embedded XMP
// follows. A HEIF file is turned by its primary image's transforms instead, its Exif and
// XMP orientations set upright. Goes through a hidden ".kv-rot-" temporary that must read back with the
// new orientation and the same image data before it replaces the photo. Takes
// XMP::fileLock(). Throws XMP::WriteError: wouldBreakFile for a number outside 1 to 8
// and a temporary that does not read back, cannotEdit for a file this can't patch
// safely, signedFile for a file with Content Credentials (whatever the settings say), and
// the file errors.
void writeEmbedded(const QString &path, qint64 exif);

} // namespace OrientationFiles
