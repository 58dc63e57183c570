/*
 * Converts a crop between the stored image's edges and the rectangle drawn over the displayed
 * picture. Going to the display, a point is mirrored first, then given its quarter turns, then
 * turned by the straightening angle; the way back undoes these steps in reverse order. Without an
 * angle whole rectangles are converted, with one the four corners are, in pixels, because angles
 * don't survive in fractions of a picture that isn't square.
 */
#include "KorveloCore/Photos/Crop.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double straightThreshold = 0.000001;

// An empty size counts as straight as well, which keeps the divisions by width and height further
// on from dividing by zero.
bool isStraight(double angle, const QSizeF &size)
{
    return std::abs(angle) <= straightThreshold || size.width() <= 0 || size.height() <= 0;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double clampUnit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// The stored image's size in pixels, given the displayed one.
QSizeF storedSize(Orientation orientation, const QSizeF &size)
{
    return orientation.swapsSides() ? size.transposed() : size;
}

// A point of the displayed picture turned by `degrees` about the picture's centre, in
// pixel space so a non-square picture turns without shearing.
QPointF turnAboutCentre(const QPointF &p, double degrees, const QSizeF &size)
{
    // With y pointing down, positive degrees turn clockwise: at 90 degrees in a 200 by 100
    // picture, (1, 0.5) goes to (0.5, 1.5).
    const double r = radians(degrees);
    const double dx = size.width() * (p.x() - 0.5);
    const double dy = size.height() * (p.y() - 0.5);
    return {(std::cos(r) * dx - std::sin(r) * dy) / size.width() + 0.5,
            (std::cos(r) * dy + std::sin(r) * dx) / size.height() + 0.5};
}

} // namespace

bool Crop::isFull() const
{
    return top <= 0.0001 && left <= 0.0001 && bottom >= 0.9999 && right >= 0.9999 && std::abs(angle) < 0.001;
}

QRectF Crop::displayRect(Orientation orientation) const
{
    // A wide, strongly tilted crop can have its lower right corner above its upper left one, so
    // the height may be negative before normalized().
    QRectF r = QRectF(left, top, right - left, bottom - top).normalized();
    if (orientation.isMirrored())
        r.moveLeft(1 - r.right());
    // One quarter turn clockwise: left 0.1, top 0.2, width 0.3, height 0.4 becomes left 0.4, top
    // 0.1, width 0.4, height 0.3.
    for (int i = 0; i < orientation.turns(); ++i)
        r = QRectF(1 - r.bottom(), r.left(), r.height(), r.width());
    return r;
}

Crop Crop::fromDisplay(const QRectF &rect, Orientation orientation, double angle)
{
    QRectF r = rect.normalized();
    for (int i = 0; i < orientation.turns(); ++i)
        r = QRectF(r.top(), 1 - r.right(), r.height(), r.width());
    if (orientation.isMirrored())
        r.moveLeft(1 - r.right());
    return Crop{clampUnit(r.top()), clampUnit(r.left()), clampUnit(r.bottom()), clampUnit(r.right()), angle};
}

Crop::Shown Crop::shown(Orientation orientation, const QSizeF &size) const
{
    if (isStraight(angle, size))
        return {displayRect(orientation), 0};

    const QSizeF stored = storedSize(orientation, size);
    const double a = radians(angle);
    const QPointF u(std::cos(a), std::sin(a));
    const QPointF v(-std::sin(a), std::cos(a));
    // The stored edges are two opposite corners of a tilted rectangle, not its bounding box. The
    // other two corners come from projecting the diagonal onto the rectangle's own axes u and v.
    const QPointF cornerA(left * stored.width(), top * stored.height());
    const QPointF cornerD(right * stored.width(), bottom * stored.height());
    const QPointF d = cornerD - cornerA;
    const QPointF cornerB = cornerA + QPointF::dotProduct(d, u) * u;
    const QPointF cornerC = cornerA + QPointF::dotProduct(d, v) * v;

    // The picture is turned against the crop's tilt to make the crop upright. Mirroring reverses
    // the sense of a tilt, so there the sign stays.
    const double shownAngle = orientation.isMirrored() ? angle : -angle;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QPointF &corner : {cornerA, cornerB, cornerC, cornerD}) {
        QPointF p(corner.x() / stored.width(), corner.y() / stored.height());
        if (orientation.isMirrored())
            p.setX(1 - p.x());
        for (int i = 0; i < orientation.turns(); ++i)
            p = QPointF(1 - p.y(), p.x());
        const QPointF turned = turnAboutCentre(p, shownAngle, size);
        // The turned corners now form an upright rectangle. Which of them is upper left depends on
        // the orientation, so the extremes are taken.
        minX = std::min(minX, turned.x());
        maxX = std::max(maxX, turned.x());
        minY = std::min(minY, turned.y());
        maxY = std::max(maxY, turned.y());
    }
    return {QRectF(QPointF(minX, minY), QPointF(maxX, maxY)), shownAngle};
}

Crop Crop::fromShown(const QRectF &rect, double angle, Orientation orientation, const QSizeF &size)
{
    if (isStraight(angle, size))
        return fromDisplay(rect, orientation, angle);

    const QSizeF stored = storedSize(orientation, size);
    const std::array<QPointF, 4> shownCorners = {QPointF(rect.left(), rect.top()), QPointF(rect.right(), rect.top()),
                                                 QPointF(rect.left(), rect.bottom()), QPointF(rect.right(), rect.bottom())};
    std::array<QPointF, 4> points;
    QPointF centre;
    for (size_t i = 0; i < shownCorners.size(); ++i) {
        QPointF p = turnAboutCentre(shownCorners[i], -angle, size);
        for (int t = 0; t < orientation.turns(); ++t)
            p = QPointF(p.y(), 1 - p.x());
        if (orientation.isMirrored())
            p.setX(1 - p.x());
        points[i] = QPointF(stored.width() * p.x(), stored.height() * p.y());
        centre += points[i] / 4.0;
    }

    // Project each corner onto the diagonal running from upper left to lower right in the
    // crop's own frame; its two ends are the corners the crop is stored by.
    const double q = orientation.isMirrored() ? angle : -angle;
    const double cosQ = std::cos(radians(q));
    const double sinQ = std::sin(radians(q));
    auto diagonal = [&](const QPointF &p) {
        const QPointF d = p - centre;
        // Adds the position along the crop's width to that along its height. For a 40 by 20 crop
        // the corners give -30, 10, -10 and 30, so the smallest is the upper left and the largest
        // the lower right.
        return (d.x() * cosQ + d.y() * sinQ) + (d.y() * cosQ - d.x() * sinQ);
    };
    size_t upperLeft = 0;
    size_t lowerRight = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (diagonal(points[i]) < diagonal(points[upperLeft]))
            upperLeft = i;
        if (diagonal(points[i]) > diagonal(points[lowerRight]))
            lowerRight = i;
    }
    const QPointF &t = points[upperLeft];
    const QPointF &l = points[lowerRight];
    // Unlike in fromDisplay(), the edges are not limited to 0...1: moving one corner alone would
    // change the tilted rectangle's shape.
    return Crop{t.y() / stored.height(), t.x() / stored.width(), l.y() / stored.height(), l.x() / stored.width(), q};
}
