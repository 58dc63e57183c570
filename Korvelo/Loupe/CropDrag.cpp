/*
 * Turns pointer positions into a crop and an angle. The press is sorted once, by begin, into
 * levelling, resizing, moving or turning, and the variant keeps the starting crop with what was
 * measured at the press. Each update works from that start and the present point, not from the
 * update before, so rounding does not build up. The wanted crop then goes through CropGeometry,
 * which holds it back where the turned picture would not cover it. A level line gives nothing on
 * the way; levelAngle reads its two ends.
 */
#include "Korvelo/Loupe/CropDrag.h"

#include "Korvelo/Loupe/CropGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double edgeReach = 8;
constexpr double smallestSide = 0.02;
constexpr double angleLimit = 45;

double degrees(double radians)
{
    return radians * 180 / M_PI;
}

double pointerAngle(QPointF point, QPointF centre)
{
    return std::atan2(point.y() - centre.y(), point.x() - centre.x());
}

// The aspect a resize keeps, as the settings and Shift decide.
std::optional<double> keptAspect(const CropDrag::Resize &drag, bool shift, const CropDrag::Setting &setting)
{
    // In this mode Shift drops the set aspect. In the other a set aspect holds whatever Shift
    // does, and Shift without one locks the starting shape.
    if (setting.shiftFreesCrop)
        return shift ? std::nullopt : setting.cropAspect;
    if (setting.cropAspect)
        return setting.cropAspect;
    // Crop sides are fractions, so the fit's size is needed for a true ratio: 0.5 by 0.5 in a 600
    // by 400 fit is 300 by 200, an aspect of 1.5.
    if (shift)
        return drag.rect.width() * setting.fit.width() / (drag.rect.height() * setting.fit.height());
    return std::nullopt;
}

QRectF resized(const CropDrag::Resize &drag, QPointF point, Qt::KeyboardModifiers modifiers,
               const CropDrag::Setting &setting)
{
    const QSizeF fit = setting.fit;
    double width = drag.rect.width();
    double height = drag.rect.height();
    const bool sideways = drag.left || drag.right;
    const bool upDown = drag.top || drag.bottom;
    // The frame is centred in the loupe, so the pointer's distance from the centre plus the grab
    // is half the new side. In a fit 400 wide, a grab of 3 and a distance of 97 give 2 * 100 / 400
    // = 0.5.
    if (sideways)
        width = std::max(smallestSide, 2 * (drag.grab.width() + std::abs(point.x() - setting.centre.x())) / fit.width());
    if (upDown)
        height = std::max(smallestSide,
                          2 * (drag.grab.height() + std::abs(point.y() - setting.centre.y())) / fit.height());
    const std::optional<double> aspect = keptAspect(drag, modifiers.testFlag(Qt::ShiftModifier), setting);
    // On a corner drag the width leads, and the height measured from the pointer is replaced.
    if (aspect && *aspect > 0) {
        if (sideways)
            height = width * fit.width() / (*aspect * fit.height());
        else
            width = height * *aspect * fit.height() / fit.width();
    }
    const QRectF &start = drag.rect;
    QRectF result(start.center().x() - width / 2, start.center().y() - height / 2, width, height);
    // Without Alt the side opposite the dragged one stays put; with Alt the crop grows about its
    // centre. An axis that only the aspect changes stays centred either way.
    if (!modifiers.testFlag(Qt::AltModifier)) {
        if (drag.left)
            result.moveLeft(start.right() - width);
        else if (drag.right)
            result.moveLeft(start.left());
        if (drag.top)
            result.moveTop(start.bottom() - height);
        else if (drag.bottom)
            result.moveTop(start.top());
    }
    return CropGeometry::furthest(start, result, setting.cropAngle, setting.pictureFrame);
}

} // namespace

CropDrag CropDrag::begin(QPointF point, const QRectF &start, double cropAngle, const QRectF &frame, bool command)
{
    if (command)
        return {Level{point}};
    // The frame is y-up here: its top edge on screen is its larger y.
    const double x = point.x();
    const double y = point.y();
    const double topEdge = frame.bottom();
    const double bottomEdge = frame.top();
    const bool nearAcross = frame.left() - edgeReach < x && x < frame.right() + edgeReach;
    const bool nearAlong = bottomEdge - edgeReach < y && y < topEdge + edgeReach;
    Resize resize;
    resize.rect = start;
    // Left is tried before right, and top before bottom, so a tiny frame with both edges in reach
    // still gives one side per axis. A corner sets one flag on each axis.
    resize.left = nearAlong && std::abs(x - frame.left()) < edgeReach;
    resize.right = nearAlong && !resize.left && std::abs(x - frame.right()) < edgeReach;
    resize.top = nearAcross && std::abs(y - topEdge) < edgeReach;
    resize.bottom = nearAcross && !resize.top && std::abs(y - bottomEdge) < edgeReach;
    if (resize.left || resize.right || resize.top || resize.bottom) {
        // Kept so that the edge does not jump to the pointer. It is negative for a press just
        // outside: 103 from the centre of a frame 200 wide gives 100 - 103 = -3.
        resize.grab = QSizeF(frame.width() / 2 - std::abs(x - frame.center().x()),
                             frame.height() / 2 - std::abs(y - frame.center().y()));
        return {resize};
    }
    if (frame.contains(point))
        return {Move{point, start}};
    return {Rotate{pointerAngle(point, frame.center()), start, cropAngle}};
}

std::optional<CropDrag::Reached> CropDrag::update(QPointF point, Qt::KeyboardModifiers modifiers,
                                                  const Setting &setting) const
{
    if (const auto *move = std::get_if<Move>(&kind)) {
        // The crop moves against the picture: 40 points to the right in a fit 400 wide takes 0.1
        // off x. The y term has the other sign because points are y-up and crops y-down.
        const QRectF shifted = move->rect.translated(-(point.x() - move->start.x()) / setting.fit.width(),
                                                     (point.y() - move->start.y()) / setting.fit.height());
        return Reached{CropGeometry::furthest(move->rect, shifted, setting.cropAngle, setting.pictureFrame), {}};
    }
    if (const auto *resize = std::get_if<Resize>(&kind))
        return Reached{resized(*resize, point, modifiers, setting), {}};
    if (const auto *rotate = std::get_if<Rotate>(&kind)) {
        // Crossing the negative x axis makes the difference jump by a full turn: from 170 to -170
        // degrees gives 340, which is brought back to -20.
        double delta = degrees(rotate->startPointerAngle - pointerAngle(point, setting.centre));
        if (delta > 180)
            delta -= 360;
        else if (delta < -180)
            delta += 360;
        const double angle = std::clamp(rotate->startAngle + delta, -angleLimit, angleLimit);
        return Reached{CropGeometry::rotated(rotate->rect, rotate->startAngle, angle, setting.pictureFrame), angle};
    }
    return std::nullopt;
}

std::optional<double> CropDrag::levelAngle(QPointF from, QPointF to, double cropAngle)
{
    const QPointF line = to - from;
    if (std::hypot(line.x(), line.y()) <= 12)
        return std::nullopt;
    double bearing = degrees(std::atan2(line.y(), line.x()));
    // A line means the same drawn from either end, so its bearing is folded into the half turn
    // above -90 up to 90: 170 becomes -10.
    if (bearing > 90)
        bearing -= 180;
    else if (bearing <= -90)
        bearing += 180;
    // A near-vertical line is made vertical rather than horizontal.
    if (bearing > angleLimit)
        bearing -= 90;
    else if (bearing < -angleLimit)
        bearing += 90;
    // The line is drawn over a picture already turned by cropAngle, so the bearing is added to it:
    // 5 with a bearing of -10 gives -5.
    return std::clamp(cropAngle + bearing, -angleLimit, angleLimit);
}
