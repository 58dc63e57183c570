#pragma once

#include <QImage>
#include <QSize>

// The export's whole-picture filters over OpenCV, inside the imaging module (LazyModule),
// reached through Resampling, which says what each does. Never throws: OpenCV's
// exceptions end here as the picture left as it was.
namespace OpenCVFilters {

QImage lanczos(const QImage &picture, const QSize &size);
QImage rotated(const QImage &picture, double degrees);
QImage unsharpMasked(const QImage &picture, double radius, double intensity);
QImage blurred(const QImage &picture, double sigma);

} // namespace OpenCVFilters
