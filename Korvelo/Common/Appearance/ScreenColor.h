#pragma once

#include <QColorSpace>
#include <QImage>

// Pictures made ready for drawing on the main thread without further work: 8-bit
// premultiplied ARGB (blue, green, red, alpha in memory on this little-endian platform) in
// the screen's colour space. A picture that carries an ICC profile is converted from it;
// one without is taken to be sRGB.
namespace ScreenColor {

// The picture in `space`; the picture unconverted (but in the drawing format) when the
// profiles cannot be read or the transform cannot be made.
QImage ready(QImage image, const QColorSpace &space);

} // namespace ScreenColor
