/*
 * Draws a row of clock faces that differ in colour and in the set of their hands. picture() fills
 * the wall and places the faces, and drawClock() paints one from its number alone, so the picture
 * has no random part.
 */
#include "tests/support/WallClocks.h"

#include <QPainter>

namespace WallClocks {

namespace {

constexpr int clocks = 8;
constexpr double side = 44;

void drawClock(QPainter &painter, const QRectF &face, int number)
{
    painter.setBrush(number % 2 ? QColor(245, 235, 200) : QColor(245, 245, 240));
    painter.setPen(QPen(QColor(30, 30, 30), side / 25));
    painter.drawEllipse(face);
    for (int hour = 0; hour < 12; ++hour) {
        // Saving and restoring keeps each turn separate; otherwise the angles would add up and the
        // marks would drift from their 30 degree steps.
        painter.save();
        painter.translate(face.center());
        painter.rotate(hour * 30);
        painter.drawLine(QPointF(0, -0.42 * side), QPointF(0, -0.35 * side));
        painter.restore();
    }
    // Both hands above the centre, the short one left, tipped a little more for each clock.
    const double tip = 0.1 * number;
    // As the number grows the short hand rises and the long one sinks: for number 4, tip is 0.4,
    // so their ends lie about 9.4 and 2.6 pixels above the centre.
    painter.setPen(QPen(QColor(20, 20, 20), side / 18));
    painter.drawLine(face.center(), face.center() + QPointF(-0.2 * side, -(0.08 + tip / 3) * side));
    painter.drawLine(face.center(), face.center() + QPointF(0.22 * side, -(0.16 - tip / 4) * side));
}

} // namespace

QImage picture()
{
    QImage picture(2048, 1365, QImage::Format_RGB32);
    picture.fill(QColor(120, 110, 100));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int number = 0; number < clocks; ++number)
        drawClock(painter, QRectF(100 + number * 200, 300, side, side), number);
    return picture;
}

} // namespace WallClocks
