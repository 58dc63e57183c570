#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QString>

#include <optional>

// ICC colour profiles read and applied with LittleCMS: the one place that library is used.
// Any thread may call these, and none throws: a profile LittleCMS cannot read, or a
// transform it cannot make, gives an empty answer, and its complaint goes to the
// "korvelo.image" log.
namespace ColorProfiles {

// The profile's description, the name colour-managed programs show for it; empty when the
// bytes are no profile LittleCMS can read or it describes nothing.
QString description(const QByteArray &icc);

// The bytes of LittleCMS's own sRGB profile, for files that should say they are sRGB; empty
// when it can't be made.
QByteArray sRGBProfile();

// The picture converted from its own colour space (sRGB when it has none) into `to` (sRGB
// when invalid), perceptual intent, in Format_ARGB32_Premultiplied tagged with that space.
// Alpha is copied as it is. None when either profile cannot be read, the transform cannot
// be made or the picture cannot be allocated.
std::optional<QImage> converted(const QImage &image, const QColorSpace &to);

} // namespace ColorProfiles
