/*
 * Paints the text itself, shortened afresh to the current width at each paint, while text() keeps
 * the whole string.
 */
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"

#include <QPainter>

void MiddleElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter),
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}
