#pragma once

#include <QString>

// What a camera or phone stores after a JPEG's primary image (further pictures listed in
// an MPF index, a gain map, a motion photo's video) travels with a rewrite of the primary:
// appended unchanged after the new primary, the MP index pointed at the pictures again.
// Any thread.
namespace JpegTrailer {

// Appends the trailer of `source` (its bytes after the primary image's end) to `written`,
// a rewrite of the primary that kept its segments. An empty text when done (or nothing
// to carry), else why it can't be: the written file must then not replace the photo.
QString carry(const QString &source, const QString &written);

} // namespace JpegTrailer
