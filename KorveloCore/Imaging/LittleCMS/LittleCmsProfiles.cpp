// ColorProfiles' work with LittleCMS, inside the colour-profile module (LazyModule), which
// a launch never loads.

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QLoggingCategory>

#include <lcms2.h>

#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcColorProfiles, "korvelo.image")

namespace {

void logError(cmsContext, cmsUInt32Number code, const char *text)
{
    qCDebug(lcColorProfiles) << "lcms" << code << text;
}

// A context of our own carries the error handler, so LittleCMS's complaints reach our log
// (its default handler drops them) without setting the library's process-wide handler.
// Made once and kept for the process: every profile and transform below refers to it.
cmsContext context()
{
    static const cmsContext shared = [] {
        const cmsContext made = cmsCreateContext(nullptr, nullptr);
        // Without a context of its own, the library's global one serves (null), unlogged.
        if (made)
            cmsSetLogErrorHandlerTHR(made, logError);
        return made;
    }();
    return shared;
}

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

Profile openProfile(const QByteArray &icc)
{
    if (icc.isEmpty())
        return nullptr;
    return Profile(cmsOpenProfileFromMemTHR(context(), icc.constData(), cmsUInt32Number(icc.size())));
}

Profile openProfile(const QColorSpace &space)
{
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return Profile(cmsCreate_sRGBProfileTHR(context()));
    return openProfile(space.iccProfile());
}

} // namespace

extern "C" QString korveloProfileDescription(const QByteArray &icc)
{
    const Profile profile = openProfile(icc);
    if (!profile)
        return {};
    char buffer[256] = {};
    const cmsUInt32Number length = cmsGetProfileInfoASCII(profile.get(), cmsInfoDescription, "en", "US", buffer,
                                                          sizeof buffer);
    return length > 0 ? QString::fromLatin1(buffer).trimmed() : QString();
}

extern "C" QByteArray korveloSRgbProfile()
{
    const Profile profile(cmsCreate_sRGBProfileTHR(context()));
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return {};
    return bytes;
}

extern "C" std::optional<QImage> korveloProfileConverted(const QImage &image, const QColorSpace &to)
{
    // The transform reads and writes four bytes a pixel, blue first (TYPE_BGRA_8 on this
    // little-endian platform): any other layout would be read past its rows' ends.
    const QImage drawable = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (drawable.isNull())
        return std::nullopt;
    const Profile source = openProfile(image.colorSpace());
    const Profile target = openProfile(to);
    if (!source || !target)
        return std::nullopt;
    // Premultiplied alpha is kept as it is: the photos converted here are opaque.
    const Transform transform(cmsCreateTransformTHR(context(), source.get(), TYPE_BGRA_8, target.get(), TYPE_BGRA_8,
                                                    INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
    if (!transform)
        return std::nullopt;
    QImage result(drawable.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return std::nullopt;
    for (int y = 0; y < drawable.height(); ++y)
        cmsDoTransform(transform.get(), drawable.constScanLine(y), result.scanLine(y),
                       cmsUInt32Number(drawable.width()));
    result.setColorSpace(to.isValid() ? to : QColorSpace(QColorSpace::SRgb));
    return result;
}
