/*
 * Draws the colour-class filter and tells its base class where each slot lies and which class it
 * stands for. Painting, hit testing and item names all go through cellValue(), so they agree on
 * the slot order. Which classes are lit is the base class's state, read here through isLit(); a
 * change of the swatches only triggers a repaint.
 */
#include "Korvelo/SheetChrome/ClassFilterControl.h"

#include "KorveloCore/Photos/ColorClasses.h"
#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/SheetChrome/ChromeColors.h"
#include "Platform/Desktop/Notifications.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double checker = 4;

void paintCheckerboard(QPainter &painter, const QRectF &slot)
{
    painter.save();
    painter.setClipRect(slot, Qt::IntersectClip);
    // Squares start every 4 units until the slot is covered. In a slot 15 wide the fourth column
    // runs from 12 to 16, and the clip cuts off the extra unit.
    for (int row = 0; row * checker < slot.height(); ++row) {
        for (int column = 0; column * checker < slot.width(); ++column) {
            const double level = (row + column) % 2 ? 0.55 : 0.85;
            painter.fillRect(QRectF(slot.x() + column * checker, slot.y() + row * checker, checker, checker),
                             ChromeColors::grey(level));
        }
    }
    painter.restore();
}

} // namespace

ClassFilterControl::ClassFilterControl(QWidget *parent)
    : FilterControl(SheetFilter::everyClass(), tr("Colour class filter"), parent)
{
    Notifications::center().observe(
        ColorClassSwatches::changed, this, [this](const Notification &) { update(); },
        Notifications::Delivery::MainThread);
}

QRectF ClassFilterControl::cellRect(int cell) const
{
    // Slot 8 runs from 122 to 137, which leaves a margin of 2 on both sides at the hinted width of
    // 139.
    return {2 + 15.0 * cell, 2, 15, height() - 4.0};
}

QRectF ClassFilterControl::hitRect(int cell) const
{
    // The full height, so a click on the outline still picks the slot.
    return cellRect(cell).adjusted(0, -2, 0, 2);
}

QString ClassFilterControl::itemName(int item) const
{
    const int colorClass = cellValue(item);
    return ColorClasses::current().name(colorClass).value_or(tr("No colour class"));
}

void ClassFilterControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);

    painter.save();
    painter.setClipPath(outline);
    for (int cell = 0; cell < cellCount(); ++cell) {
        const int colorClass = cellValue(cell);
        const QRectF area = cellRect(cell);
        // Class 0 has no swatch: the list starts with class 1 at index 0.
        if (colorClass == 0)
            paintCheckerboard(painter, area);
        else
            painter.fillRect(area, ColorClassSwatches::swatches().value(colorClass - 1));
        // The dimming is a translucent layer over the finished slot, so a hidden class still shows
        // its colour faintly.
        if (!isLit(colorClass))
            painter.fillRect(area, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.72f));
    }
    // Drops the rounded clip, which would otherwise cut away the outer half of the outline's
    // stroke.
    painter.restore();

    painter.setPen(QPen(ChromeColors::grey(0.62), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}
