#pragma once

// The detector's 1 × 1 convolutions, inside the analysis module (LazyModule). OpenCV 4.6
// copies a 1 × 1 convolution's input into rows before multiplying, which made its
// convolutions of 24 channels three times slower than one BLAS product of the weights and
// the input's channels, which is all such a convolution is.
namespace PointwiseLayer {

// Makes every network built afterwards in this process run its 1 × 1 convolutions with
// stride 1, no padding and no groups here; others stay OpenCV's. Safe to call from any
// thread, any number of times.
void useForPointwiseConvolutions();

} // namespace PointwiseLayer
