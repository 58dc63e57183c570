/*
 * Paints a white arrow over two accent circles, the wider one translucent so that it shows as a
 * glow, in a strip of fixed width. The offsets are measured from the centre.
 */
#include "Korvelo/IngestWindow/Wizard/FlowArrow.h"

#include <QPainter>
#include <QPainterPath>

FlowArrow::FlowArrow(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(56);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void FlowArrow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    // QRectF keeps the true middle: a width of 56 gives 28, where QRect would give 27.
    const QPointF centre = QRectF(rect()).center();
    QColor glow = accent;
    glow.setAlphaF(0.4f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, 21, 21);
    painter.setBrush(accent);
    painter.drawEllipse(centre, 17, 17);
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(-8, 0));
    arrow.lineTo(centre + QPointF(8, 0));
    arrow.moveTo(centre + QPointF(2, -6));
    arrow.lineTo(centre + QPointF(8, 0));
    arrow.lineTo(centre + QPointF(2, 6));
    painter.strokePath(arrow, QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}
