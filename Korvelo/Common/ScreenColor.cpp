#include "Korvelo/Common/ScreenColor.h"

#include <lcms2.h>

#include <memory>

namespace {

struct ProfileCloser
{
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter
{
    void operator()(void *transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile openProfile(const QColorSpace &space)
{
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return Profile(cmsCreate_sRGBProfile());
    const QByteArray icc = space.iccProfile();
    return Profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
}

QImage converted(const QImage &drawable, const QColorSpace &from, const QColorSpace &to)
{
    const Profile source = openProfile(from);
    const Profile target = openProfile(to);
    if (!source || !target)
        return drawable;
    // Premultiplied alpha is kept as it is: the photos drawn here are opaque.
    const Transform transform(cmsCreateTransform(source.get(), TYPE_BGRA_8, target.get(), TYPE_BGRA_8,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
    if (!transform)
        return drawable;
    QImage result(drawable.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return drawable;
    for (int y = 0; y < drawable.height(); ++y)
        cmsDoTransform(transform.get(), drawable.constScanLine(y), result.scanLine(y),
                       cmsUInt32Number(drawable.width()));
    result.setColorSpace(to);
    return result;
}

} // namespace

namespace ScreenColor {

QImage ready(const QImage &image, const QColorSpace &space)
{
    if (image.isNull())
        return image;
    QImage drawable = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (drawable.isNull())
        return image;
    const QColorSpace from = image.colorSpace().isValid() ? image.colorSpace() : QColorSpace(QColorSpace::SRgb);
    const QColorSpace to = space.isValid() ? space : QColorSpace(QColorSpace::SRgb);
    if (from == to) {
        drawable.setColorSpace(to);
        return drawable;
    }
    return converted(drawable, from, to);
}

} // namespace ScreenColor
