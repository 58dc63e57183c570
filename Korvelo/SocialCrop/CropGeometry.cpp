/*
 * Converts between three measures: view points on screen, picture pixels, and a placement's
 * relative position from 0 to 1. shown() fits the picture, pointScale() links points to pixels,
 * frameOnScreen() goes from placement to screen and dragged() goes back.
 */
#include "Korvelo/SocialCrop/CropGeometry.h"

#include <algorithm>

namespace CropGeometry {

namespace {

// Below this much room a direction counts as filled by the frame.
constexpr double filledWithin = 0.5;
constexpr double zoomPerStep = 0.02;
constexpr double touchpadPixelStep = 0.1;
constexpr double wheelNotch = 120.0;

// The relative position of a frame edge moved to `origin` in a room of `room` pixels, or
// `unchanged` when there is no room to move in.
double across(double origin, double room, double unchanged)
{
    // Also keeps the division below away from a room of zero or less.
    if (room <= filledWithin)
        return unchanged;
    return std::clamp(origin / room, 0.0, 1.0);
}

} // namespace

QRectF shown(QSizeF view, QSizeF picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    // The smaller ratio lets both sides fit: a 3000 × 2000 picture in a 96 × 72 view gets 0.032,
    // so it is 96 × 64 and starts at (0, 4).
    const double k = std::min(view.height() / picture.height(), view.width() / picture.width());
    const QSizeF size = picture * k;
    return {QPointF((view.width() - size.width()) / 2, (view.height() - size.height()) / 2), size};
}

double pointScale(const QRectF &shown, QSizeF picture)
{
    return shown.width() / std::max(picture.width(), 1.0);
}

QRectF frameOnScreen(const QRectF &shown, QSizeF picture, const SocialSize &size, const FramePlacement &placement)
{
    const double s = pointScale(shown, picture);
    const QRectF f = size.frame(picture, placement);
    return {shown.x() + s * f.x(), shown.y() + s * f.y(), s * f.width(), s * f.height()};
}

QPainterPath shade(const QRectF &shown, const QRectF &frame)
{
    QPainterPath path;
    // With the frame inside the picture, a point in it lies in both rectangles and stays unfilled.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(shown);
    path.addRect(frame);
    return path;
}

FramePlacement dragged(const FramePlacement &start, const SocialSize &size, QSizeF picture, double scale,
                       QPointF translation)
{
    if (scale <= 0)
        return start;
    // Counts from where the drag began, so `translation` is the whole way moved, not the last
    // step. At scale 0.032, 8 points are 250 pixels; a frame at 500 with 1000 pixels of room goes
    // to 750, position 0.75.
    const QRectF f0 = size.frame(picture, start);
    return {across(f0.x() + translation.x() / scale, picture.width() - f0.width(), start.x),
            across(f0.y() + translation.y() / scale, picture.height() - f0.height(), start.y), start.zoom};
}

FramePlacement zoomed(const FramePlacement &placement, double delta)
{
    return {placement.x, placement.y, std::clamp(placement.zoom + zoomPerStep * delta, 1.0, FramePlacement::maxZoom)};
}

double wheelSteps(QPoint pixelDelta, QPoint angleDelta)
{
    // Pixels win when present, even for a purely sideways move, which gives 0 steps. 30 pixels
    // make 3 steps, or 0.06 of zoom; one notch makes 0.02.
    if (!pixelDelta.isNull())
        return pixelDelta.y() * touchpadPixelStep;
    return angleDelta.y() / wheelNotch;
}

} // namespace CropGeometry
