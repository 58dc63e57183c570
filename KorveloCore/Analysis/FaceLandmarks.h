#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

// The 68-point fit of a face's outline, eyes, nose and mouth (dlib's shape predictor with
// Debian's trained model), from which come the five points that align a face and the eye
// outlines that tell open eyes from closed. The model is read once per process; without it
// every fit is none. Any thread.
namespace FaceLandmarks {

// The 68 points in picture pixels, in the model's order.
using Fit = QList<QPointF>;

bool available();

// The fit of the face in `box` (picture pixels, origin top left); none without a model.
std::optional<Fit> fit(const QImage &picture, const QRectF &box);

// The eye with the smaller x, the other eye (each its outline's mean), the nose tip, the
// mouth corner with the smaller x and the one with the larger x; picture pixels.
QList<QPointF> fivePoints(const Fit &fit);

// The six-point outlines of the eye with the smaller x and of the other, in pixels.
std::pair<QList<QPointF>, QList<QPointF>> eyeOutlines(const Fit &fit);

} // namespace FaceLandmarks
