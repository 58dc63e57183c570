#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// How the crop sheet's editor and strip draw a picture under its social frame.
//
// Thread: main thread only.
namespace CropPainting {

// The picture stretched over `shown`, darkened outside `frame`.
void pictureWithShade(QPainter &painter, const QImage &picture, const QRectF &shown, const QRectF &frame);
// The thirds lines across the frame and its outline.
void thirdsAndOutline(QPainter &painter, const QRectF &frame);
// The sign that a picture is still loading, centred in `area`.
void loading(QPainter &painter, const QRectF &area);

} // namespace CropPainting
