/*
 * Paints a bar and a chevron in the palette's highlight colour, centred on the width, in a strip
 * of fixed height.
 */
#include "Korvelo/IngestWindow/Wizard/StepArrow.h"

#include <QPainter>
#include <QPainterPath>

StepArrow::StepArrow(QWidget *parent) : QWidget(parent)
{
    // Gap, bar, chevron and gap make 30. paintEvent() uses fixed positions within it: the bar
    // covers 3 to 13 and the chevron's line runs from 16 to 24, so change them together.
    setFixedHeight(3 + 10 + 14 + 3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StepArrow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = palette().color(QPalette::Highlight);
    const qreal centre = width() / 2.0;
    QColor bar = accent;
    bar.setAlphaF(0.45f);
    painter.fillRect(QRectF(centre - 1, 3, 2, 10), bar);
    QColor chevron = accent;
    chevron.setAlphaF(0.8f);
    QPainterPath path;
    path.moveTo(centre - 9, 16);
    path.lineTo(centre, 24);
    path.lineTo(centre + 9, 16);
    painter.strokePath(path, QPen(chevron, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}
