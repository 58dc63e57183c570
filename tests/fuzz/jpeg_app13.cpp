// The JPEG marker walk and the APP13 resource repair, on any bytes.
#include "KorveloCore/PhotoshopResources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    (void)PhotoshopResources::padded(bytes);
    (void)PhotoshopResources::fix(bytes);
    return 0;
}
