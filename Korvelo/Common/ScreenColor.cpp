#include "Korvelo/Common/ScreenColor.h"

#include "KorveloCore/Imaging/ColorProfiles.h"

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
    return ColorProfiles::converted(drawable, to).value_or(drawable);
}

} // namespace ScreenColor
