#pragma once

#include <QImage>
#include <QSize>

// The export's whole-picture filters, done by OpenCV in the imaging module (LazyModule).
// Pictures come and go as 32-bit RGB (or premultiplied ARGB for blur) and keep their
// colour space. Any thread; never throws (OpenCV's exceptions end at this edge as a
// picture left as it was).
namespace Resampling {

// Lanczos resampling to exactly `size`, edges extended by repeating their pixels. Large
// reductions first average blocks of whole pixels down to less than twice the size, since
// an eight-tap Lanczos kernel alone would skip pixels and alias.
QImage lanczos(const QImage &picture, const QSize &size);

// Turned about its centre by `degrees`, clockwise as seen for a positive angle, on a
// canvas of the same size; what comes from outside the picture is transparent black.
QImage rotated(const QImage &picture, double degrees);

// Picture + intensity × (picture − Gaussian blur of standard deviation `radius`).
QImage unsharpMasked(const QImage &picture, double radius, double intensity);

// Gaussian blur of standard deviation `sigma`, every channel alike.
QImage blurred(const QImage &picture, double sigma);

} // namespace Resampling
