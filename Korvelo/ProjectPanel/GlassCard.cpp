/*
 * Paints a translucent rounded card from the bottom up: a base fill, a diagonal white sheen and an
 * outline, with the shadow in a call of its own. The two calls share no state, so a caller passes
 * the same rect, radius and hover to both, shadow first. Hover only switches between fixed values
 * in each.
 */
#include "Korvelo/ProjectPanel/GlassCard.h"

#include "Korvelo/ProjectPanel/PanelColors.h"
#include "Korvelo/ProjectPanel/SoftShadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace GlassCard {

namespace {

struct Shadow
{
    qreal opacity;
    qreal blur;
    qreal offset;
};

} // namespace

QColor material()
{
    return QColor::fromRgbF(0.3f, 0.3f, 0.32f, 0.3f);
}

void paintShadow(QPainter &painter, const QRectF &rect, qreal radius, bool hover)
{
    const Shadow shadow = hover ? Shadow{0.4, 16, 10} : Shadow{0.3, 11, 6};
    SoftShadow::paint(painter, rect, radius, shadow.blur, shadow.opacity, shadow.offset);
}

void paint(QPainter &painter, const QRectF &rect, qreal radius, bool hover, const QColor &accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, material());
    QLinearGradient sheen(rect.topLeft(), rect.bottomRight());
    sheen.setColorAt(0, PanelColors::white(hover ? 0.17 : 0.11));
    sheen.setColorAt(0.5, PanelColors::white(0.03));
    sheen.setColorAt(1, PanelColors::white(0.015));
    painter.fillPath(shape, sheen);

    const qreal line = hover ? 1.2 : 0.7;
    QPen pen;
    pen.setWidthF(line);
    if (hover) {
        pen.setColor(PanelColors::withOpacity(accent, 0.75));
    } else {
        QLinearGradient edge(rect.topLeft(), rect.bottomLeft());
        edge.setColorAt(0, PanelColors::white(0.32));
        edge.setColorAt(0.5, PanelColors::white(0.08));
        edge.setColorAt(1, PanelColors::grey(0, 0.2));
        pen.setBrush(edge);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the line and the radius
    // shrinks as much. A hovered line of 1.2 gives an inset of 0.6, and the stroke's outer edge
    // meets the fill's.
    const qreal inset = line / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.restore();
}

} // namespace GlassCard
