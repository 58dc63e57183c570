#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QString>

// The photo tools' turn of a JPEG's pixels upright, for programs that ignore the EXIF
// orientation. Any thread; it holds XMP::fileLock() from reading the photo to replacing
// it, so no metadata write of another sheet lands in between and is lost.
namespace Tools {

// Whether the file is one Apply Rotation rewrites: a JPEG by its extension. The picture is
// encoded as JPEG, which a TIFF, HEIC or Photoshop file must never be made to hold under
// its own name.
bool rotatesPixels(const QString &path);

// Turns the pixels of a JPEG whose EXIF orientation is not upright: without loss when
// the picture is a whole number of blocks along the edges the turn moves, otherwise
// decoded and encoded again at the highest quality. Either way it keeps every metadata
// segment (EXIF, XMP, IPTC, ICC profile, MPF index, comments) and what the file stores
// after its picture (further pictures, an AFCP trailer), with what the turn would make
// stale turned too: the pixel dimensions, the EXIF thumbnail and the further pictures the
// MPF index lists, the offsets that count across the picture. Its orientation then reads
// 1. The file as it was is kept once under
// `backupRoot` (whole or not at all) before anything is written, and an earlier copy
// there stays, so the first version survives repeated rotations. False, the file
// untouched, when it is upright already. Throws XMP::WriteError for the copy's and the
// file's failures and Exporter::Failure when the picture can't be read whole or encoded;
// the file is then as it was.
bool applyRotation(const Photo &photo, const QString &backupRoot);

} // namespace Tools
