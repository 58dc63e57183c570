#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

// The small folder symbols of the where-they-go view and its legend: an outlined folder
// (already there), a filled one (adding to) and a filled one with a plus (new folder).
// Drawn here rather than taken from the icon theme, so every desktop shows the same three
// and a tree of thousands of rows paints without looking icons up.
//
// Thread: main thread only.
namespace FolderGlyph {

enum class Kind { outline, filled, filledPlus };

// Draws the symbol in `colour`, fitted into `box` (pictures kept in the pixmap cache).
void paint(QPainter &painter, const QRectF &box, Kind kind, const QColor &colour);
// The symbol alone in a pixmap of `size` points for a device of `ratio`.
QPixmap pixmap(Kind kind, QSizeF size, const QColor &colour, qreal ratio);

} // namespace FolderGlyph
