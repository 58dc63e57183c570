// The in-camera rating search (XMP text, TIFF and Exif structures, Sony and Fujifilm maker
// notes) and the XMP packet pointer, on any bytes.
#include "KorveloCore/Metadata/CameraRating_Scan.h"
#include "KorveloCore/Metadata/CameraRating_Tiff.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A rating is 0 to 5 stars, whatever the bytes say.
    const CameraRating::Scan found = CameraRating::scan(bytes);
    if (found.stars < 0 || found.stars > 5 || (found.stars > 0 && !found.definite))
        std::abort();
    if (const auto packet = CameraRating::xmpPacketRange(bytes); packet && (packet->offset < 0 || packet->count <= 4))
        std::abort();
    for (qint64 at : {qint64(0), qint64(8), qint64(size / 2)}) {
        if (const auto stars = CameraRating::littleIfdRating(bytes, at, 0x1431); stars && (*stars < 0 || *stars > 5))
            std::abort();
    }
    return 0;
}
