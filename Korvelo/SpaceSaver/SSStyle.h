#pragma once

#include <QColor>

// Space Saver's own colours, the same on every desktop theme (sRGB, opaque).
namespace SSStyle {

QColor bg();
QColor green();
QColor light();
QColor tint();
QColor card();
QColor line();
QColor amber();
QColor amberLine();

} // namespace SSStyle
