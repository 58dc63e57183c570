/*
 * Draws the folder symbols as vector paths and keeps the results as pixmaps. paint() looks a
 * picture up by everything that shapes it and, on a miss, has pixmap() render it at the device's
 * resolution before storing it. pixmap() takes the shape from folderShape() and, for the plus
 * kind, lets cutPlus() erase part of the fill.
 */
#include "Korvelo/IngestWindow/WhereTheyGo/FolderGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>

namespace FolderGlyph {

namespace {

// A folder of width 1 and height 0.8: the tab on the upper left, the body below it.
QPainterPath folderShape(const QRectF &box)
{
    // Takes the largest 1 to 0.8 shape that fits and centres it. A box of 14 by 12 gives min(14,
    // 15) = 14 wide and 11.2 high.
    const qreal width = std::min(box.width(), box.height() / 0.8);
    const qreal height = width * 0.8;
    const QRectF shape(box.center().x() - width / 2, box.center().y() - height / 2, width, height);
    const qreal tab = height * 0.18;
    QPainterPath path;
    path.moveTo(shape.left(), shape.top() + tab);
    path.lineTo(shape.left(), shape.top());
    path.lineTo(shape.left() + width * 0.4, shape.top());
    path.lineTo(shape.left() + width * 0.48, shape.top() + tab);
    path.lineTo(shape.right(), shape.top() + tab);
    path.lineTo(shape.right(), shape.bottom());
    path.lineTo(shape.left(), shape.bottom());
    path.closeSubpath();
    return path;
}

// A plus in the body's lower right, cut out of the fill so it reads on any background.
void cutPlus(QPainter &painter, const QRectF &body)
{
    const qreal arm = body.height() * 0.22;
    const QPointF centre(body.right() - body.width() * 0.3, body.bottom() - body.height() * 0.36);
    QPen pen(Qt::black, std::max(1.0, body.height() * 0.11));
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    // This mode removes what is already painted wherever the pen is opaque, so the pen's black
    // never shows. It needs a target with an alpha channel, which pixmap() provides by filling
    // with transparency.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(pen);
    painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    painter.restore();
}

} // namespace

void paint(QPainter &painter, const QRectF &box, Kind kind, const QColor &colour)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whatever changes the picture must be part of the key, or a stale one would be drawn. The
    // colour goes in with its alpha, and the ratio keeps screens of different density apart.
    const QString key = QStringLiteral("FolderGlyph/%1/%2x%3/%4/%5")
                            .arg(int(kind))
                            .arg(box.width())
                            .arg(box.height())
                            .arg(colour.rgba())
                            .arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = pixmap(kind, box.size(), colour, ratio);
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(box.topLeft(), picture);
}

QPixmap pixmap(Kind kind, QSizeF size, const QColor &colour, qreal ratio)
{
    // A size of 16 by 14 at ratio 2 allocates 32 by 28 pixels, while drawing below still uses 16
    // by 14 coordinates.
    QPixmap picture((size * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(), size);
    // The inset leaves room for the outline, whose pen straddles the path: at height 14 it is 1.26
    // wide, so 0.63 falls outside.
    const QPainterPath shape = folderShape(box.adjusted(1, 1, -1, -1));
    if (kind == Kind::outline) {
        painter.setPen(QPen(colour, std::max(1.0, size.height() * 0.09)));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    }
    painter.drawPath(shape);
    if (kind == Kind::filledPlus)
        cutPlus(painter, shape.boundingRect());
    return picture;
}

} // namespace FolderGlyph
