#pragma once

#include "Korvelo/Common/Appearance/Symbols.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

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

// The widget on Space Saver's dark ground, its text white.
void darken(QWidget *widget);
// The label's text in `colour`; returns the label.
QLabel *coloured(QLabel *label, const QColor &colour);
// A label showing `symbol` in `colour`, `points` high, named `name` for screen readers:
// the program's own drawing, where a font may lack the character.
QLabel *symbol(Symbols::Symbol symbol, qreal points, const QColor &colour, const QString &name, QWidget *parent);

} // namespace SSStyle
