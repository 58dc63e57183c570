// The JPEG marker walks: the APP13 resource repair and the Multi-Picture index, on any
// bytes.
#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/FileFormats/PhotoshopResources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    (void)PhotoshopResources::padded(bytes);
    (void)PhotoshopResources::fix(bytes);
    (void)MultiPicture::largeThumbnails(bytes);
    (void)MultiPicture::frameSize(bytes);
    return 0;
}
