/*
 * Paints the star filter and gives its cells their geometry and names. The base class gets the
 * full set of stars at construction, and isLit() decides at each paint which ratings are bright.
 */
#include "Korvelo/SheetChrome/StarFilterControl.h"

#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/SheetChrome/ChromeColors.h"

#include <QPainter>

using ChromeColors::grey;

StarFilterControl::StarFilterControl(QWidget *parent)
    : FilterControl(SheetFilter::everyStar(), tr("Star filter"), parent)
{
}

QRectF StarFilterControl::cellRect(int cell) const
{
    // At the hinted width of 124 a cell is 118 / 6, about 19.67 wide, so cell 5 ends at 121, 3
    // short of the edge.
    const double w = (width() - 6) / 6.0;
    return {3 + cell * w, 0, w, double(height())};
}

QString StarFilterControl::itemName(int item) const
{
    return item == 1 ? tr("1 star") : tr("%1 stars").arg(item);
}

void StarFilterControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(grey(0.62), 1));
    painter.setBrush(grey(0.36));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);

    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    for (int rating = 0; rating <= 5; ++rating) {
        painter.setPen(isLit(rating) ? grey(1) : grey(0.62));
        painter.drawText(cellRect(rating), Qt::AlignCenter, QString::number(rating) + QChar(0x2605));
    }
}
