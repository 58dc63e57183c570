// The Photoshop header, the image-resource walk and the merged picture, on any bytes.
#include "KorveloCore/FileFormats/PSD.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    (void)PSD::resources(buffer);
    const QByteArrayView view(bytes);
    (void)PSD::findResource(view, 0, 0x0424);
    (void)PSD::pictureSize(view);
    (void)PSD::mergedPicture(view, 1);
    (void)PSD::mergedPicture(view, 3);
    return 0;
}
