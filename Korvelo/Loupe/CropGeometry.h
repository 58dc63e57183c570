#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Fitting a crop inside its turned picture. A crop is an upright rectangle in fractions
// of the picture's unturned frame, y down from its top edge (0.5, 0.5 the centre), in the
// straightened view: the picture turned about its centre by the angle (degrees, positive
// clockwise on screen). `frame` is the size, in points, of the frame the picture occupies;
// without one every rectangle inside the unit square fits.
//
// Thread: any (pure).
namespace CropGeometry {

// The whole picture.
inline const QRectF whole(0, 0, 1, 1);

// Whether the rectangle is a usable crop: finite, with a positive size, inside the unit
// square (to a hair), and the angle finite. Anything else shows no crop.
bool isUsable(const QRectF &rect, double angle);

// Whether the rectangle lies inside the picture turned by `angle`, to half a point.
bool fits(const QRectF &rect, double angle, std::optional<QSizeF> frame);
// The rectangle when it fits, else the largest copy of it, scaled about its centre (or the
// picture's, when nothing around its own fits), that does.
QRectF fitted(const QRectF &rect, double angle, std::optional<QSizeF> frame);
// The furthest rectangle on the straight way from `from` to `to` that fits; `from`
// itself when nothing further does.
QRectF furthest(const QRectF &from, const QRectF &to, double angle, std::optional<QSizeF> frame);
// The rectangle carried from one angle to another so that it keeps covering the same part
// of the picture, then fitted.
QRectF rotated(const QRectF &rect, double from, double to, std::optional<QSizeF> frame);

// Whether a crop changes what is shown: narrower or lower than 0.999, or turned by more
// than 0.001 degrees.
bool isCropped(const QRectF &rect, double angle);

// The crop tool's frame for a crop, in the loupe's y-up coordinates: the crop's share of
// the tool's fit, centred on `centre`.
QRectF toolFrame(const QRectF &crop, QSizeF fit, QPointF centre);

} // namespace CropGeometry
