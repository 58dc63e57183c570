#include "KorveloCore/Export/Resampling.h"

#include "Platform/Process/LazyModule.h"

// The filters run in the imaging module, loaded on the first export that needs one: a
// launch needs none of OpenCV. Without the module (logged) the picture stays as it was.
namespace Resampling {

namespace {

template<typename Filter> Filter *filter(const char *name)
{
    return LazyModule::function<Filter>("korvelo-imaging", name);
}

} // namespace

QImage lanczos(const QImage &picture, const QSize &size)
{
    static const auto filtered = filter<QImage(const QImage &, const QSize &)>("korveloLanczos");
    return filtered ? filtered(picture, size) : picture;
}

QImage rotated(const QImage &picture, double degrees)
{
    static const auto filtered = filter<QImage(const QImage &, double)>("korveloRotated");
    return filtered ? filtered(picture, degrees) : picture;
}

QImage unsharpMasked(const QImage &picture, double radius, double intensity)
{
    static const auto filtered = filter<QImage(const QImage &, double, double)>("korveloUnsharpMasked");
    return filtered ? filtered(picture, radius, intensity) : picture;
}

QImage blurred(const QImage &picture, double sigma)
{
    static const auto filtered = filter<QImage(const QImage &, double)>("korveloBlurred");
    return filtered ? filtered(picture, sigma) : picture;
}

} // namespace Resampling
