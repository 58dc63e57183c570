#pragma once

#include "KorveloCore/Media360/PanoRig.h"

#include <QImage>
#include <QString>

#include <optional>

// RICOH THETA videos: ordinary MP4 and QuickTime files, told by their make and model (or
// the maker's own note), whose pictures are either a finished panorama or the raw pair of
// fisheye circles side by side. Nothing is reported: any other file gives no rig.
namespace Theta360 {

// The rig of a THETA video: a panorama, or two fisheye lenses on one picture when a small
// frame at one second has dark corners. None for a file of another make, without a video
// track or with a picture not about twice as wide as high. Blocks while the file is read:
// off the main thread.
std::optional<PanoRig> rig(const QString &path);

// Whether a file carries RICOH's maker note (a user-data "RMKN" box), which marks the
// videos of its cameras. Reads only the file's box headers.
bool hasMakersNote(const QString &path);

// Whether the four pixels one in from each corner of a 32-bit picture are all dark, as the
// space outside two fisheye circles is; false for any other depth or a picture too small.
bool cornersDark(const QImage &image);

} // namespace Theta360
