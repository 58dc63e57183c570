#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The layout of the panel's row of cards: a leading picture (a badge, the card symbol)
// and two texts, a semibold title over a caption in the secondary style wrapped to at
// most two lines, inset on every side; at least 72 points high.
//
// Thread: main thread only.
namespace CardText {

inline constexpr qreal inset = 14;
inline constexpr qreal spacing = 12;
inline constexpr int leastWidth = 180;
inline constexpr int leastHeight = 72;

// Where the texts go in a card of `card`, after a leading picture `leading` wide.
QRectF textRect(const QRectF &card, qreal leading);
// The height of a card `width` wide with a leading picture of `leading`.
int cardHeight(int width, QSizeF leading, const QString &caption);

// The height the title and caption take in `width`.
qreal height(qreal width, const QString &caption);
// Paints both, centred vertically in `rect`.
void paint(QPainter &painter, const QRectF &rect, const QString &title, const QString &caption);

} // namespace CardText
