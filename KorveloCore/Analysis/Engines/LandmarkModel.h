#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

// dlib's 68-point face shape predictor, inside the analysis module (LazyModule).
namespace LandmarkModel {

// Whether the model was found and loads.
bool available();
// The 68 points of the face in `box`, in picture pixels; none without the model.
std::optional<QList<QPointF>> fit(const QImage &picture, const QRectF &box);

} // namespace LandmarkModel
