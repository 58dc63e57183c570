#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QWidget;

// What the navigator's hand-drawn cards share: sizes are in the points the rest of the
// column uses (one pixel each at the standard scale), colours in sRGB.
namespace CardPaint {

// The system font at `points`, rounded to whole pixels, of `weight`.
QFont systemFont(double points, QFont::Weight weight = QFont::Normal);
// A grey of `level` (0 black, 1 white).
QColor white(double level, double alpha = 1);
// `colour` mixed `fraction` of the way toward `target`, channel by channel.
QColor blend(const QColor &colour, const QColor &target, double fraction);

// A label of the plain rows: named for assistive tools after its whole text, which it
// keeps in the property "fullText" for truncating.
QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *row);

} // namespace CardPaint
