#include "KorveloCore/Imaging/JpegTransform.h"

#include "KorveloCore/Imaging/Orientation.h"

#include <QImage>
#include <QTransform>

#include <turbojpeg.h>

#include <memory>

namespace JpegTransform {

namespace {

struct HandleCloser
{
    void operator()(void *handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

constexpr int highestQuality = 100;

// How libjpeg-turbo hands over the picture's samples, and an image format of as many
// bytes a pixel that Qt moves without looking at them: CMYK's four channels ride in
// RGBX, which a quarter turn or a mirror copies as they are.
struct Samples
{
    int pixelFormat = TJPF_RGB;
    QImage::Format format = QImage::Format_RGB888;
};

Samples samplesOf(int colourSpace)
{
    switch (colourSpace) {
    case TJCS_GRAY: return {TJPF_GRAY, QImage::Format_Grayscale8};
    case TJCS_CMYK:
    case TJCS_YCCK: return {TJPF_CMYK, QImage::Format_RGBX8888};
    default: return {TJPF_RGB, QImage::Format_RGB888};
    }
}

// The chroma sampling of the turned picture: a quarter turn trades its horizontal and
// vertical factors; one it has no name for keeps full resolution, losing nothing.
int turnedSampling(int sampling, bool swapsSides)
{
    if (!swapsSides)
        return sampling;
    switch (sampling) {
    case TJSAMP_422: return TJSAMP_440;
    case TJSAMP_440: return TJSAMP_422;
    case TJSAMP_411: return TJSAMP_444;
    default: return sampling;
    }
}

// The stored samples drawn upright, as Orientation::apply draws a picture: the mirror
// first, then the quarter turns clockwise.
QImage turned(QImage stored, Orientation orientation)
{
    if (orientation.isMirrored())
        stored.mirror(true, false);
    if (orientation.turns() == 0)
        return stored;
    return stored.transformed(QTransform().rotate(90.0 * orientation.turns()));
}

} // namespace

std::optional<QByteArray> reencodedUpright(QByteArrayView jpeg, int orientation)
{
    const Orientation turn = Orientation::fromExif(orientation);
    if ((turn.turns() == 0 && !turn.isMirrored()) || jpeg.isEmpty())
        return std::nullopt;
    const Handle decoder(tjInitDecompress());
    const auto *source = reinterpret_cast<const unsigned char *>(jpeg.data());
    int width = 0, height = 0, sampling = 0, colourSpace = 0;
    if (!decoder || tjDecompressHeader3(decoder.get(), source, jpeg.size(), &width, &height, &sampling, &colourSpace) != 0)
        return std::nullopt;
    const Samples samples = samplesOf(colourSpace);
    QImage stored(width, height, samples.format);
    // turbojpeg reports a warning (damaged data it read past) as a failure too, so a
    // picture it could not read whole is never written again.
    if (stored.isNull()
        || tjDecompress2(decoder.get(), source, jpeg.size(), stored.bits(), width, int(stored.bytesPerLine()), height,
                         samples.pixelFormat, 0) != 0)
        return std::nullopt;
    const QImage upright = turned(stored, turn);
    if (upright.isNull() || upright.format() != samples.format)
        return std::nullopt;
    const Handle encoder(tjInitCompress());
    unsigned char *encoded = nullptr;
    unsigned long size = 0;
    const int sampled = colourSpace == TJCS_GRAY ? TJSAMP_GRAY : turnedSampling(sampling, turn.swapsSides());
    const int result = encoder ? tjCompress2(encoder.get(), upright.constBits(), upright.width(), int(upright.bytesPerLine()),
                                             upright.height(), samples.pixelFormat, &encoded, &size, sampled,
                                             highestQuality, 0)
                               : -1;
    std::optional<QByteArray> bytes;
    if (result == 0 && encoded)
        bytes = QByteArray(reinterpret_cast<const char *>(encoded), qsizetype(size));
    tjFree(encoded);
    return bytes;
}

} // namespace JpegTransform
