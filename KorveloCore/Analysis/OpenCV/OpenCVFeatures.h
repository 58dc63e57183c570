#pragma once

#include <QImage>
#include <QList>

// The values of a picture's feature print computed by OpenCV, inside the imaging module
// (LazyModule), reached through FeaturePrint, which says what they mean.
namespace OpenCVFeatures {

// The lowest frequencies kept of each direction: the picture's layout, not its detail.
constexpr int layoutSide = 8;
constexpr int layoutCount = layoutSide * layoutSide - 1; // without the mean
constexpr int colourCount = 6;                            // mean and spread of R, G, B
constexpr int valueCount = layoutCount + colourCount;

// The layout values (unit length, or all zeros for a flat picture), then the colour
// moments; `picture` is not empty.
QList<float> values(const QImage &picture);

} // namespace OpenCVFeatures
