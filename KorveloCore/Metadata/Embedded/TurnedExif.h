#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The EXIF of a photo whose pixels were turned upright: what it says of the stored picture
// turned with it, so that no reader finds the old shape in it. Pure; any thread.
namespace TurnedExif {

// The EXIF structure `tiff` (its TIFF header at offset 0) for the picture stood upright
// from EXIF orientation `orientation`: the pixel dimensions of its EXIF directory trade
// places when the turn swaps the sides, and the thumbnail of IFD1 is turned the same way
// (JpegTransform::turnedUpright), written where it was when it ended the structure, else
// after it. Every other byte stays where it was; the orientation tags are
// OrientationPatch's. A thumbnail that can't be turned, or whose turned form would
// outgrow the segment, stays as it was; a structure that can't be read comes back
// unchanged.
QByteArray turned(QByteArrayView tiff, int orientation);

} // namespace TurnedExif
