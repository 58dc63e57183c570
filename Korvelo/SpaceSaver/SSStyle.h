#pragma once

#include <QColor>

class QLabel;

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

// The label's text in `colour`; returns the label.
QLabel *coloured(QLabel *label, const QColor &colour);

} // namespace SSStyle
