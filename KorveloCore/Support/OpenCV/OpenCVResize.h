#pragma once

#include <QImage>

// OpenCV's resizing of 8-bit pixels, inside the imaging module (LazyModule): OpenCV brings
// its threads, BLAS and a dozen libraries no launch needs. Reached through PixelResize.
namespace OpenCVResize {

enum class Kernel { area, cubic };

// `from` resized to fill `to` exactly, which is made by the caller (it may wrap memory of
// its own); both 24-bit (three channels) or both 32-bit (four). False when they differ or
// OpenCV refused, `to` then left unspecified.
bool into(const QImage &from, QImage &to, Kernel kernel);

} // namespace OpenCVResize
