#pragma once

// Matrix products through BLAS, inside the analysis module (LazyModule): OpenBLAS starts its
// threads as soon as it is loaded.
namespace BlasProducts {

// out (rows × columns) = left (rows × width) × transposed right (columns × width), every
// matrix row-major and packed.
void timesTransposed(int rows, int columns, int width, const float *left, const float *right, float *out);
// out (rows × columns) += left (rows × width) × right (width × columns), likewise.
void accumulate(int rows, int columns, int width, const float *left, const float *right, float *out);

} // namespace BlasProducts
