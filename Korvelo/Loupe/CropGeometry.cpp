/*
 * Decides whether a crop lies inside a picture turned about its centre, and finds one that does
 * when it doesn't. The searches rest on fits: fitted and furthest try the wanted rectangle first,
 * then halve a range of scales or of positions along a path, with the low end as the last value
 * that passed. rotated carries the crop's centre along with the picture and leaves the size to
 * fitted.
 */
#include "Korvelo/Loupe/CropGeometry.h"

#include <cmath>

namespace CropGeometry {

namespace {

// This slack is in fractions of the picture's side, pointSlack in the frame's points.
constexpr double edgeSlack = 0.0001;
constexpr double pointSlack = 0.5;

double radians(double degrees)
{
    return degrees * M_PI / 180;
}

QRectF aroundCentre(QPointF centre, QSizeF size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

bool insideUnitSquare(const QRectF &rect)
{
    return rect.left() >= -edgeSlack && rect.top() >= -edgeSlack && rect.right() <= 1 + edgeSlack
           && rect.bottom() <= 1 + edgeSlack && rect.width() > 0 && rect.height() > 0;
}

} // namespace

bool isUsable(const QRectF &rect, double angle)
{
    return std::isfinite(angle) && std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
           && std::isfinite(rect.height()) && insideUnitSquare(rect);
}

bool fits(const QRectF &rect, double angle, std::optional<QSizeF> frame)
{
    if (!insideUnitSquare(rect))
        return false;
    const double turn = radians(angle);
    if (std::abs(turn) <= 0.00001 || !frame)
        return true;
    const double w = frame->width();
    const double h = frame->height();
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    // Both shapes are convex, so the corners decide for the whole crop. Each is taken in points
    // from the centre, y up, and turned into the picture's own axes. For the whole of a 400 by 200
    // frame at 90 degrees, corner (0, 0) is (-200, 100) and lands 200 from the middle in height,
    // over the 100.5 allowed.
    for (const QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const double u = w * (corner.x() - 0.5);
        const double v = h * (0.5 - corner.y());
        if (std::abs(c * u - s * v) > w / 2 + pointSlack || std::abs(s * u + c * v) > h / 2 + pointSlack)
            return false;
    }
    return true;
}

QRectF fitted(const QRectF &rect, double angle, std::optional<QSizeF> frame)
{
    if (fits(rect, angle, frame))
        return rect;
    // A copy a thousandth of the size tells whether the centre itself is covered; if not,
    // shrinking about it would find nothing.
    const QPointF centre = fits(aroundCentre(rect.center(), rect.size() * 0.001), angle, frame) ? rect.center()
                                                                                                 : QPointF(0.5, 0.5);
    double low = 0;
    double high = 1;
    // Twenty halvings bring the scale to about a millionth. Halving works because a smaller copy
    // about the same centre fits wherever a larger one does.
    for (int round = 0; round < 20; ++round) {
        const double factor = (low + high) / 2;
        (fits(aroundCentre(centre, rect.size() * factor), angle, frame) ? low : high) = factor;
    }
    return aroundCentre(centre, rect.size() * low);
}

QRectF furthest(const QRectF &from, const QRectF &to, double angle, std::optional<QSizeF> frame)
{
    if (fits(to, angle, frame))
        return to;
    const auto at = [&](double t) {
        return QRectF(from.x() + t * (to.x() - from.x()), from.y() + t * (to.y() - from.y()),
                      from.width() + t * (to.width() - from.width()), from.height() + t * (to.height() - from.height()));
    };
    double low = 0;
    double high = 1;
    // Position 0 is not tested, so `from` comes back even when it does not fit itself. Sixteen
    // halvings stop within 1/65536 of the path.
    for (int round = 0; round < 16; ++round) {
        const double t = (low + high) / 2;
        (fits(at(t), angle, frame) ? low : high) = t;
    }
    return at(low);
}

QRectF rotated(const QRectF &rect, double from, double to, std::optional<QSizeF> frame)
{
    if (!frame)
        return rect;
    const double w = frame->width();
    const double h = frame->height();
    const double u = w * (rect.center().x() - 0.5);
    const double v = h * (0.5 - rect.center().y());
    // Into the picture's own frame by the first angle, out again by the second.
    const double a = radians(from);
    const double pu = std::cos(a) * u - std::sin(a) * v;
    const double pv = std::sin(a) * u + std::cos(a) * v;
    // The negative angle undoes the turn that fits applies. In a 400 by 400 frame, a centre at
    // (0.75, 0.5) carried from 0 to 90 degrees goes to (0.5, 0.75), clockwise on screen.
    const double b = -radians(to);
    const double nu = std::cos(b) * pu - std::sin(b) * pv;
    const double nv = std::sin(b) * pu + std::cos(b) * pv;
    const QPointF centre(nu / w + 0.5, 0.5 - nv / h);
    return fitted(aroundCentre(centre, rect.size()), to, frame);
}

bool isCropped(const QRectF &rect, double angle)
{
    return rect.width() < 0.999 || rect.height() < 0.999 || std::abs(angle) > 0.001;
}

QRectF toolFrame(const QRectF &crop, QSizeF fit, QPointF centre)
{
    return aroundCentre(centre, QSizeF(crop.width() * fit.width(), crop.height() * fit.height()));
}

} // namespace CropGeometry
