#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The glass card look shared by the project panel's shortcut cards and the Home screen's
// tiles: a translucent fill under a diagonal white sheen, an outline inside the edge and a
// soft shadow. Hover shows the accent outline, a brighter sheen and a deeper shadow; the
// look itself never animates (a caller that wants the change animated does it).
//
// Thread: main thread only.
namespace GlassCard {

// Paints the card behind content laid out in `rect` (the card takes its size), with
// corner `radius`, in `accent` while hovered.
void paint(QPainter &painter, const QRectF &rect, qreal radius, bool hover, const QColor &accent);
// The card's shadow, which falls outside `rect`: painted by the surface the card lies on,
// under the card, since a widget can't paint beyond its own bounds.
void paintShadow(QPainter &painter, const QRectF &rect, qreal radius, bool hover);

// The translucent fill standing in for the desktop's thinnest material: dark surfaces
// show through it.
QColor material();

} // namespace GlassCard
