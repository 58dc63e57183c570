#pragma once

#include <QString>

// The XMP of a photo whose pixels were turned upright: the copies of the picture's shape
// that an XMP packet holds besides the EXIF, turned with it. Pure; any thread.
namespace TurnedXmp {

// `packet` for the picture stood upright from EXIF orientation `orientation`: when the
// turn swaps the sides, exif:PixelXDimension and exif:PixelYDimension trade values, and
// so do tiff:ImageWidth and tiff:ImageLength, as attributes or as elements; a pair of
// which one is missing stays as it is. The orientation is OrientationPatch's.
QString turned(const QString &packet, int orientation);

} // namespace TurnedXmp
