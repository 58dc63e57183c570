#pragma once

#include <QString>

// What a camera, phone or picture desk stores after a JPEG's primary image (further
// pictures listed in an MPF index, a gain map, a motion photo's video, an AFCP trailer)
// travels with a rewrite of the primary: appended after the new primary, the MP index
// and the AFCP offsets pointed at it again (Tools::withTrailer). Any thread.
namespace JpegTrailer {

// Appends the trailer of `source` (its bytes after the primary image's end) to `written`,
// a rewrite of the primary that kept its segments. An empty text when done (or nothing
// to carry), else why it can't be: the written file must then not replace the photo.
QString carry(const QString &source, const QString &written);

} // namespace JpegTrailer
