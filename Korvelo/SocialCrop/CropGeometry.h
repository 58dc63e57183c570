#pragma once

#include "KorveloCore/Export/SocialSize.h"

#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the crop sheet draws a picture and its social frame, and how a drag or a turn of
// the wheel moves that frame. The frame is the renderer's own (SocialSize::frame), so the
// cut seen here is the cut of the shared or exported copy. Plain computations; any thread.
namespace CropGeometry {

// The picture fitted into `view` and centred; empty at the origin when the picture has no
// positive size.
QRectF shown(QSizeF view, QSizeF picture);

// View points per picture pixel of a picture shown in `shown`.
double pointScale(const QRectF &shown, QSizeF picture);

// The frame of `size` at `placement` over a picture shown in `shown`, in view points.
QRectF frameOnScreen(const QRectF &shown, QSizeF picture, const SocialSize &size, const FramePlacement &placement);

// The darkened part of a shown picture: everything outside the frame (fill it odd-even).
QPainterPath shade(const QRectF &shown, const QRectF &frame);

// The placement after dragging the frame by `translation` view points from `start`: the
// frame follows the pointer point for point, stops at the picture's edges and stays put in
// a direction it fills to within half a pixel. The zoom does not change.
FramePlacement dragged(const FramePlacement &start, const SocialSize &size, QSizeF picture, double scale,
                       QPointF translation);

// The placement zoomed by `delta` wheel steps (0.02 each), within 1 and FramePlacement::maxZoom.
FramePlacement zoomed(const FramePlacement &placement, double delta);

// The steps of one wheel event: a touchpad's pixels count a tenth each, a mouse wheel's
// notches (120 eighths of a degree) one each.
double wheelSteps(QPoint pixelDelta, QPoint angleDelta);

} // namespace CropGeometry
