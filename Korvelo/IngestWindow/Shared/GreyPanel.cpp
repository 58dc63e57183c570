#include "Korvelo/IngestWindow/Shared/GreyPanel.h"

#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QPainter>
#include <QWidget>

QPainterPath GreyPanel::paint(QWidget &widget, qreal radius, qreal opacity)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QColor fill = SystemColors::grey();
    fill.setAlphaF(opacity);
    painter.fillPath(shape, fill);
    return shape;
}
