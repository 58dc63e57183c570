#pragma once

#include "KorveloCore/Support/OpenCV/OpenCVResize.h"

#include <QImage>

// Resizing of 8-bit pictures into a picture the caller made: area averaging, where every
// source pixel counts, or bicubic for enlarging. Done by OpenCV in the imaging module,
// loaded on the first call (LazyModule). Any thread.
namespace PixelResize {

using Kernel = OpenCVResize::Kernel;

// `from` resized to fill `to` exactly; both 24-bit or both 32-bit pixels. False when they
// differ, OpenCV refused or the module is missing (logged).
bool into(const QImage &from, QImage &to, Kernel kernel);

} // namespace PixelResize
