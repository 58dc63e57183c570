#pragma once

#include <QPointF>
#include <QString>

class QPainter;

// The 40-point rounded badge holding a symbol, shown in the project panel's shortcut cards
// and on the Home screen's tiles: a white glass square with a bright top edge, a soft
// shadow and the symbol in light blue, painted into the card that holds it.
//
// Thread: main thread only.
namespace GlassIcon {

inline constexpr qreal side = 40;

// Paints the badge of `symbol` (a bar symbol name, see BarSymbols) with its top-left
// corner at `at`.
void paint(QPainter &painter, QPointF at, const QString &symbol);

} // namespace GlassIcon
