/*
 * Works out where a picture lies in the loupe and which part of it a point falls on. fractionOf
 * and placed undo each other: the fraction under a point, placed at that same point with a new
 * size, keeps that spot of the picture still while the scale changes. clamped can then shift the
 * result to close gaps at the area's sides.
 */
#include "Korvelo/Loupe/LoupeGeometry.h"

#include <algorithm>
#include <cmath>

namespace LoupeGeometry {

namespace {

bool usable(QSizeF size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

// One axis of `clamped`: the start of a span of `length` over the area's span.
double clampedStart(double start, double length, double areaStart, double areaLength)
{
    // The start may run from the far edges meeting to the near edges meeting. For a length of 300
    // over an area from 0 to 100 that is -200 to 0: a start of 20 becomes 0, and -250 becomes
    // -200.
    if (length > areaLength)
        return std::min(areaStart, std::max(start, areaStart + areaLength - length));
    return areaStart + areaLength / 2 - length / 2;
}

} // namespace

QRectF pictureArea(QSizeF view, bool bare)
{
    if (bare)
        return QRectF(QPointF(0, 0), view);
    // A view lower than the bar gets an area of no height rather than a negative one.
    return QRectF(0, barHeight, view.width(), std::max(0.0, view.height() - barHeight));
}

std::optional<QRectF> fitted(std::optional<QSizeF> pixels, const QRectF &area)
{
    if (!pixels || !usable(*pixels))
        return std::nullopt;
    // The tighter axis sets the scale: 3000 by 2000 in 600 by 600 takes 0.2, not 0.3, and becomes
    // 600 by 400.
    const double scale = std::min(area.width() / pixels->width(), area.height() / pixels->height());
    const QSizeF size = *pixels * std::max(0.0, scale);
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                  size.height());
}

QRectF clamped(const QRectF &frame, const QRectF &area)
{
    return QRectF(clampedStart(frame.x(), frame.width(), area.x(), area.width()),
                  clampedStart(frame.y(), frame.height(), area.y(), area.height()), frame.width(), frame.height());
}

QRectF placed(QSizeF size, QPointF fraction, QPointF point)
{
    return QRectF(point.x() - fraction.x() * size.width(), point.y() - fraction.y() * size.height(), size.width(),
                  size.height());
}

std::optional<QPointF> fractionOf(const QRectF &frame, QPointF point)
{
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    return QPointF((point.x() - frame.x()) / frame.width(), (point.y() - frame.y()) / frame.height());
}

std::optional<QPointF> imageFraction(const std::optional<QRectF> &fitted, QPointF point)
{
    if (!fitted)
        return std::nullopt;
    if (!holds(*fitted, point))
        return QPointF(0.5, 0.5);
    return fractionOf(*fitted, point).value_or(QPointF(0.5, 0.5));
}

bool holds(const QRectF &rect, QPointF point)
{
    // The right and larger-y edges are left out, so of two rectangles side by side just one holds
    // a point on their shared edge.
    return rect.width() > 0 && rect.height() > 0 && point.x() >= rect.left() && point.x() < rect.right()
           && point.y() >= rect.top() && point.y() < rect.bottom();
}

} // namespace LoupeGeometry
