#pragma once

#include <QString>

class Photo;

// The one-line summary of a photo's culling marks that the loupe's bar and the reference
// photo show: stars or "Rejected", the colour class, the tag.
//
// Thread: main thread only (it reads the swatches).
namespace Badges {

// The line as rich text in the medium-weight system font of `size` points: the rating
// (black stars in yellow, the rest white in the tertiary label colour) or "Rejected" in
// red; three spaces; the class's circle in its swatch colour, with its name after a space
// when `includeLabelName`; three spaces; "✓ Tagged" in teal. Each piece only when present,
// so a photo without marks gives an empty text.
QString line(const Photo &photo, double size, bool includeLabelName);

} // namespace Badges
