#include "KorveloCore/Imaging/ColorProfiles.h"

#include "Platform/Process/LazyModule.h"

// LittleCMS works in the colour-profile module, loaded with the first profile; without it
// every answer is the empty one (the loader says why in the log).
namespace ColorProfiles {

namespace {

template<typename Function> Function *littleCms(const char *name)
{
    return LazyModule::function<Function>("korvelo-color-profiles", name);
}

} // namespace

QString description(const QByteArray &icc)
{
    static const auto described = littleCms<QString(const QByteArray &)>("korveloProfileDescription");
    return described ? described(icc) : QString();
}

QByteArray sRGBProfile()
{
    // Made once: Little CMS stamps each profile it makes with the time, so two made a
    // second apart differ, and every photo given sRGB should carry the same bytes.
    static const QByteArray profile = [] {
        const auto made = littleCms<QByteArray()>("korveloSRgbProfile");
        return made ? made() : QByteArray();
    }();
    return profile;
}

std::optional<QImage> converted(const QImage &image, const QColorSpace &to)
{
    static const auto convert = littleCms<std::optional<QImage>(const QImage &, const QColorSpace &)>("korveloProfileConverted");
    return convert ? convert(image, to) : std::nullopt;
}

} // namespace ColorProfiles
