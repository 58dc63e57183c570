#pragma once

// Matrix products through BLAS, inside the analysis module (LazyModule): OpenBLAS starts its
// threads as soon as it is loaded. Every product runs on the calling thread.
namespace BlasProducts {

// out (rows × columns) = left (rows × width) × transposed right (columns × width), every
// matrix row-major and packed.
void timesTransposed(int rows, int columns, int width, const float *left, const float *right, float *out);
// out (rows × columns) += left (rows × width) × right (width × columns), row-major, left
// packed, the rows of right and out `rightStride` and `outStride` floats apart.
void accumulate(int rows, int columns, int width, const float *left, const float *right, int rightStride, float *out, int outStride);

} // namespace BlasProducts
