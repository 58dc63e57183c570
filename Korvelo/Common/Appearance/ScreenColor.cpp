#include "Korvelo/Common/Appearance/ScreenColor.h"

#include "KorveloCore/Imaging/ColorProfiles.h"
#include "Platform/Process/VectorUnit.h"

namespace ScreenColor {

QImage ready(QImage image, const QColorSpace &space)
{
    if (image.isNull())
        return image;
    VectorUnit::clearUpperHalves();
    const QColorSpace from = image.colorSpace().isValid() ? image.colorSpace() : QColorSpace(QColorSpace::SRgb);
    QImage drawable = std::move(image);
    // An RGB32 pixel's unused byte is 0xFF, so its bits are already those of an opaque
    // premultiplied pixel: a picture no one else holds (a decoder's) changes layout
    // without a copy.
    if (drawable.format() == QImage::Format_RGB32)
        drawable.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    else if (QImage converted = drawable.convertToFormat(QImage::Format_ARGB32_Premultiplied); !converted.isNull())
        drawable = std::move(converted);
    else
        return drawable;
    const QColorSpace to = space.isValid() ? space : QColorSpace(QColorSpace::SRgb);
    if (from == to) {
        drawable.setColorSpace(to);
        return drawable;
    }
    return ColorProfiles::converted(drawable, to).value_or(drawable);
}

} // namespace ScreenColor
