#pragma once

#include "Korvelo/PreviewWindow/PreviewStripItem.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

// The preview strip's tile: the thumbnail, a rating pill, a colour-class pill and the name
// line, on the card colour or, for the current photo, the selected colour. Painted by the
// strip's delegate into a row's rectangle; holds nothing itself.
//
// Thread: main thread only.
namespace StripCell {

// A run of the rating text in one colour.
struct StarRun
{
    QString text;
    QColor colour;
};

// Stars for the rating, dots for what is missing up to five; an unrated stack top that
// holds a rated photo shows its first mark as a grey star.
QList<StarRun> stars(const PreviewStripItem &item);
// "✓ " when tagged, the name, and "  ×" with the count for a stack.
QString nameLine(const PreviewStripItem &item);

// The thumbnail's place in a tile of `tile` size (origin at the tile's top left).
QRect pictureRect(QSize tile);
// The fill of a tile's background: "selected" for the current one, else the card colour
// (deepened by the new look while the sheet's colours are standard).
QColor background(bool current);

void paint(QPainter &painter, const QRect &tile, const PreviewStripItem &item, bool current, const QImage &picture);

} // namespace StripCell
