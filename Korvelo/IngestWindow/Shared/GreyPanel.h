#pragma once

#include <QPainterPath>

class QWidget;

// The faint grey rounded panel behind the folder ingest window's sections, rows and drive
// cards: the standard grey at `opacity`, with corners of `radius` points.
namespace GreyPanel {

// Paints the panel over the whole of `widget` (from its paintEvent) and returns its shape
// for an edge drawn over it.
QPainterPath paint(QWidget &widget, qreal radius, qreal opacity);

} // namespace GreyPanel
