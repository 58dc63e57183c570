/*
 * Opens recordings through a function fetched from the media module, and reduces a track's display
 * matrix to its quarter turn or mirroring.
 */
#include "KorveloCore/Media360/MediaFile.h"

#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Support/FileName.h"
#include "Platform/Process/LazyModule.h"

#include <cmath>

std::unique_ptr<MediaFile> MediaFile::open(const QString &path)
{
    // Static, so the lookup runs once and later calls reuse its result, null included.
    static const auto open = LazyModule::function<MediaFile *(const QString &path, bool asMpeg4)>("korvelo-media", "korveloOpenMediaFile");
    if (!open)
        return nullptr;
    return std::unique_ptr<MediaFile>(open(path, PanoRig::extensions().contains(FileName::lowerExtension(path))));
}

QTransform MediaFile::VideoTrack::upright() const
{
    const double entries[] = {displayMatrix.m11(), displayMatrix.m12(), displayMatrix.m21(), displayMatrix.m22()};
    const auto unit = [](double value) { return std::abs(std::abs(value) - 1) < 1e-3; };
    const auto zero = [](double value) { return std::abs(value) < 1e-3; };
    // Entries (0, 1, -1, 0) pass as across; a 45-degree turn, all near 0.707, passes neither.
    const bool straight = unit(entries[0]) && zero(entries[1]) && zero(entries[2]) && unit(entries[3]);
    const bool across = zero(entries[0]) && unit(entries[1]) && unit(entries[2]) && zero(entries[3]);
    if (!straight && !across)
        return {};
    // Rounding drops what the tolerance let through: 0.9996 becomes 1.
    return QTransform(std::round(entries[0]), std::round(entries[1]), std::round(entries[2]), std::round(entries[3]), 0, 0);
}
