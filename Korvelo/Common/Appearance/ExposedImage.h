#pragma once

#include <QImage>
#include <QRectF>
#include <Qt>

class QPainter;

// Draws the part of a large image that a repaint exposes: only the image pixels under
// `exposed` are scaled, to the device pixels they cover, so panning a full-size picture
// costs one view's worth of pixels; at one image pixel per device pixel nothing is
// scaled at all.
//
// Thread: the painter's.
namespace ExposedImage {

// `image` stretched over `placed` (widget coordinates), drawn where it meets `exposed`,
// for a device of `ratio`.
void draw(QPainter &painter, const QImage &image, const QRectF &placed, const QRectF &exposed, qreal ratio,
          Qt::TransformationMode mode);

} // namespace ExposedImage
