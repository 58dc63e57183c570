/*
 * Paints two pictures, a portable SSD and a memory card, from shapes measured as fractions of the
 * area, so they scale to any size. Each fits a centred square into the rectangle it is offered and
 * paints from back to front, so the order of the steps decides what covers what. Painter state is
 * saved and restored around each drawing, leaving the caller's pen, brush and hints as they were.
 */
#include "Korvelo/IngestWindow/Drives/DrivePictures.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {

QRectF square(const QRectF &rect)
{
    const qreal side = std::min(rect.width(), rect.height());
    QRectF fitted(0, 0, side, side);
    fitted.moveCenter(rect.center());
    return fitted;
}

QColor grey(qreal white, qreal opacity = 1.0)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(opacity));
}

QColor rgb(qreal red, qreal green, qreal blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A rectangle of the given size centred on a point.
QRectF centredAt(QPointF centre, qreal width, qreal height)
{
    QRectF rect(0, 0, width, height);
    rect.moveCenter(centre);
    return rect;
}

} // namespace

// Runs clockwise from the top left. The top right corner is a straight cut, 26 units each way on a
// card 100 wide; the other three are curves of 8 units that use the rectangle's corner as their
// control point.
QPainterPath DrivePictures::cardShape(const QRectF &rect)
{
    const qreal r = 0.08 * rect.width();
    const qreal cut = 0.26 * rect.width();
    QPainterPath path(QPointF(rect.left() + r, rect.top()));
    path.lineTo(rect.right() - cut, rect.top());
    path.lineTo(rect.right(), rect.top() + cut);
    path.lineTo(rect.right(), rect.bottom() - r);
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - r, rect.bottom()));
    path.lineTo(rect.left() + r, rect.bottom());
    path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - r));
    path.lineTo(rect.left(), rect.top() + r);
    path.quadTo(rect.topLeft(), QPointF(rect.left() + r, rect.top()));
    path.closeSubpath();
    return path;
}

void DrivePictures::drawSanDiskSSD(QPainter &painter, const QRectF &offered)
{
    const QRectF area = square(offered);
    const qreal w = area.width(), h = area.height();
    // The margins are equal on opposite sides: 0.17 + 0.66 + 0.17 of the width and 0.05 + 0.9 +
    // 0.05 of the height.
    const QRectF body(area.left() + 0.17 * w, area.top() + 0.05 * h, 0.66 * w, 0.9 * h);
    const qreal r = 0.2 * body.width();
    const QPainterPath outline = rounded(body, r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen, the rounded rectangles and the ellipse below are filled only and get no
    // outline.
    painter.setPen(Qt::NoPen);

    // The shadow is the body's shape moved slightly right and down; it must be painted first so
    // that the body covers all but its edge.
    painter.fillPath(rounded(body.translated(0.015 * w, 0.025 * h), r), QColor(0, 0, 0, 77));

    QLinearGradient bodyFill(body.topLeft(), body.bottomRight());
    bodyFill.setColorAt(0, grey(0.34));
    bodyFill.setColorAt(1, grey(0.16));
    painter.fillPath(outline, bodyFill);

    QPainterPath corner;
    // Both legs of the triangle are 0.7 of the body's width plus 1, so its long side runs at 45
    // degrees. It reaches 1 unit past the body, and the intersection with the outline then gives
    // it the body's rounded corner.
    corner.moveTo(body.left() + 0.3 * body.width(), body.top() - 1);
    corner.lineTo(body.right() + 1, body.top() - 1);
    corner.lineTo(body.right() + 1, body.top() + 0.7 * body.width());
    corner.closeSubpath();
    QLinearGradient orange(body.topRight(), body.bottomLeft());
    orange.setColorAt(0, rgb(1.0, 0.5, 0.17));
    orange.setColorAt(1, rgb(0.88, 0.34, 0.08));
    painter.fillPath(outline.intersected(corner), orange);

    // The inner save and restore confine the move and the turn to the slot; the steps after it use
    // the unturned coordinates. Turned by 45 degrees, the slot lies parallel to the long side of
    // the orange corner.
    painter.save();
    const QPointF slot(body.right() - 0.27 * body.width(), body.top() + 0.27 * body.width());
    painter.translate(slot);
    painter.rotate(45);
    const QRectF capsule = centredAt({}, 0.3 * body.width(), 0.1 * body.width());
    painter.setBrush(grey(0.1));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.restore();

    // The line is never thinner than 0.5: at a width of 46 the fraction gives only 0.368, so 0.5
    // is used.
    painter.strokePath(outline, QPen(grey(1.0, 0.08), std::max(0.008 * w, 0.5)));
    painter.setBrush(grey(1.0, 0.6));
    const qreal light = 0.035 * w;
    painter.drawEllipse(centredAt({body.left() + 0.18 * body.width(), body.bottom() - 0.08 * body.height()}, light, light));
    painter.restore();
}

void DrivePictures::drawSDCard(QPainter &painter, const QRectF &offered)
{
    const QRectF area = square(offered);
    const qreal cw = 0.62 * area.width(), ch = 0.82 * area.height();
    const QPointF centre = area.center();
    const QRectF card = centredAt(centre, cw, ch);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, rgb(0.25, 0.45, 0.85));
    fill.setColorAt(1, rgb(0.13, 0.27, 0.62));
    painter.fillPath(cardShape(card), fill);

    painter.setBrush(rgb(0.95, 0.8, 0.4));
    const qreal contactWidth = 0.09 * cw, gap = 0.06 * cw;
    // Four contacts and three gaps make 0.54 of the card's width. With the centre moved 0.1 to the
    // left, the row ends 0.17 right of the card's centre, short of the cut corner, which starts at
    // 0.24.
    const qreal rowWidth = 4 * contactWidth + 3 * gap;
    const QPointF rowCentre = centre + QPointF(-0.1 * cw, -0.34 * ch);
    for (int i = 0; i < 4; ++i) {
        // x is the middle of contact i: the row's left edge, then i steps of a contact and a gap,
        // then half a contact.
        const qreal x = rowCentre.x() - rowWidth / 2 + i * (contactWidth + gap) + contactWidth / 2;
        painter.drawRoundedRect(centredAt({x, rowCentre.y()}, contactWidth, 0.16 * ch), 1, 1);
    }

    painter.setBrush(grey(1.0, 0.85));
    // The label spans from 0.03 of the card's height above its centre to 0.27 below, clear of the
    // contacts, which end 0.26 above the centre.
    painter.drawRoundedRect(centredAt(centre + QPointF(0, 0.12 * ch), 0.7 * cw, 0.3 * ch), 2, 2);
    painter.restore();
}
