#include "KorveloCore/Analysis/Engines/BlasProducts.h"

#include <cblas.h>

void BlasProducts::timesTransposed(int rows, int columns, int width, const float *left, const float *right, float *out)
{
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, rows, columns, width, 1.0F, left, width, right, width, 0.0F, out, columns);
}

void BlasProducts::accumulate(int rows, int columns, int width, const float *left, const float *right, float *out)
{
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, rows, columns, width, 1.0F, left, width, right, columns, 1.0F, out, columns);
}

extern "C" void korveloTimesTransposed(int rows, int columns, int width, const float *left, const float *right, float *out)
{
    BlasProducts::timesTransposed(rows, columns, width, left, right, out);
}
