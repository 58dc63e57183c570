// The CR3 box walk, the JPEG cut and the CMT1 orientation, on any bytes.
#include "KorveloCore/Photos/CR3Preview.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    if (const auto location = CR3Preview::locate(bytes))
        (void)CR3Preview::jpeg(bytes, location->dataStart, std::min<qint64>(location->end, bytes.size()));
    (void)CR3Preview::jpeg(bytes, 0, bytes.size());
    for (qint64 at : {qint64(0), qint64(4), qint64(size / 2)})
        (void)CR3Preview::tiffOrientation(bytes, at);
    return 0;
}
