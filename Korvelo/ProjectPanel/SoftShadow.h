#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The soft shadow a rounded card casts (or the glow it gives off). Blurring is costly, so each shape's blurred
// mask is made once (per size, corner, blur and device ratio) and kept as a pixmap; every
// later paint only draws that pixmap.
//
// Thread: main thread only (pixmaps).
namespace SoftShadow {

// The shadow of the rounded rectangle `shape` (corner `radius`), blurred by `blur` points,
// in `colour` at `opacity`, moved `offsetY` points down. A glow is a shadow in a colour.
void paint(QPainter &painter, const QRectF &shape, qreal radius, qreal blur, qreal opacity, qreal offsetY,
           const QColor &colour = Qt::black);

} // namespace SoftShadow
