#pragma once

#include <QColor>

// The colours the clipping overlay paints over clipped pixels.
namespace ClippingColors {

inline constexpr QRgb red = qRgb(255, 0, 0); // highlights
inline constexpr QRgb blue = qRgb(0, 80, 255); // shadows

} // namespace ClippingColors
