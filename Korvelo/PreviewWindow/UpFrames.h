#pragma once

#include <QRect>

// The preview's layouts are given with the origin at the lower left and y growing upward;
// widgets count y from the top. Each frame is converted here, once.
namespace UpFrames {

// The frame (x, y, w, h), y counted up from the bottom of a parent `parentHeight` high.
inline QRect place(double parentHeight, double x, double y, double w, double h)
{
    return QRectF(x, parentHeight - y - h, w, h).toRect();
}

} // namespace UpFrames
