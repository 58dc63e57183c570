#pragma once

#include <QPainterPath>
#include <QRectF>

class QPainter;

// The two drive pictures the program draws itself, square within the rectangle offered.
namespace DrivePictures {

// A memory card's outline: rounded corners, the top right one cut.
QPainterPath cardShape(const QRectF &rect);
void drawSanDiskSSD(QPainter &painter, const QRectF &rect);
void drawSDCard(QPainter &painter, const QRectF &rect);

} // namespace DrivePictures
