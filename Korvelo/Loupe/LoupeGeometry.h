#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The loupe's picture geometry, in the loupe's own coordinates: y grows upward from the
// bottom edge, so the bar lies at y 0 to 34 and a rectangle's y() is its bottom edge.
// Zoom fractions count from the picture's bottom-left corner. The view converts to Qt's
// y-down coordinates once, when it paints and when events arrive; everything here stays
// pure so that it can be checked as tables.
//
// Thread: any (pure).
namespace LoupeGeometry {

inline constexpr double barHeight = 34;

// The view's bounds less the bar; the whole bounds in bare mode.
QRectF pictureArea(QSizeF view, bool bare);

// The picture fitted into `area` keeping its aspect, centred, not rounded; none without a
// picture (an empty or non-finite pixel size).
std::optional<QRectF> fitted(std::optional<QSizeF> pixels, const QRectF &area);

// Keeps a zoomed frame over the area: a frame larger than the area along an axis covers
// it with no gap at either side, a smaller one is centred. The size never changes.
QRectF clamped(const QRectF &frame, const QRectF &area);

// The frame moved so that `fraction` of it lies at `point`.
QRectF placed(QSizeF size, QPointF fraction, QPointF point);

// The fraction of `frame` under `point`, unclamped; none for an empty frame.
std::optional<QPointF> fractionOf(const QRectF &frame, QPointF point);

// The fraction of the fitted frame under `point` when the frame holds it, else the
// middle (0.5, 0.5); none without a fitted frame.
std::optional<QPointF> imageFraction(const std::optional<QRectF> &fitted, QPointF point);

// Whether the rectangle holds the point, edges included (AppKit's test, y-up).
bool holds(const QRectF &rect, QPointF point);

} // namespace LoupeGeometry
