#include "KorveloCore/Imaging/JpegTransform.h"

#include <turbojpeg.h>

#include <memory>

namespace JpegTransform {

namespace {

// The transform that stands a picture of each EXIF orientation upright.
std::optional<int> uprightOperation(int orientation)
{
    switch (orientation) {
    case 2: return TJXOP_HFLIP;
    case 3: return TJXOP_ROT180;
    case 4: return TJXOP_VFLIP;
    case 5: return TJXOP_TRANSPOSE;
    case 6: return TJXOP_ROT90;
    case 7: return TJXOP_TRANSVERSE;
    case 8: return TJXOP_ROT270;
    default: return std::nullopt;
    }
}

struct TransformHandleCloser
{
    void operator()(void *handle) const { tjDestroy(handle); }
};

} // namespace

std::optional<QByteArray> upright(QByteArrayView jpeg, int orientation)
{
    const std::optional<int> operation = uprightOperation(orientation);
    if (!operation || jpeg.isEmpty())
        return std::nullopt;
    const std::unique_ptr<void, TransformHandleCloser> handle(tjInitTransform());
    if (!handle)
        return std::nullopt;
    tjtransform transform{};
    transform.op = *operation;
    // PERFECT refuses partial blocks rather than trimming the picture's edge; COPYNONE leaves
    // the metadata to the caller, who keeps what the turn makes stale out of it.
    transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    unsigned char *turned = nullptr;
    unsigned long size = 0;
    // turbojpeg reports a warning (damaged data it read past) as a failure too, so a picture
    // it could not read whole is never turned.
    const int result = tjTransform(handle.get(), reinterpret_cast<const unsigned char *>(jpeg.data()), jpeg.size(), 1,
                                   &turned, &size, &transform, 0);
    std::optional<QByteArray> bytes;
    if (result == 0 && turned)
        bytes = QByteArray(reinterpret_cast<const char *>(turned), qsizetype(size));
    tjFree(turned);
    return bytes;
}

std::optional<QByteArray> turnedUpright(QByteArrayView jpeg, int orientation)
{
    if (std::optional<QByteArray> lossless = upright(jpeg, orientation))
        return lossless;
    return reencodedUpright(jpeg, orientation);
}

} // namespace JpegTransform
