#pragma once

#include <QList>
#include <QRectF>

#include <optional>

// One face found in a picture: its bounding box in fractions of the picture's width and
// height, origin at the bottom left, and its identity fingerprint when the model could
// compute one. A plain value, safe to pass between threads.
struct IdentifiedFace
{
    QRectF box;
    std::optional<QList<float>> embedding;
};
