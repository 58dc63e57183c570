#include "KorveloCore/Analysis/Engines/BlasProducts.h"

#include <cblas.h>

// OpenBLAS's own; other BLAS libraries have no threads to stop.
extern "C" void openblas_set_num_threads(int threads) __attribute__((weak));

namespace {

// Products run on the calling thread. OpenBLAS otherwise spreads every large product over
// threads of its own, which callers that are threads of a pool themselves (detectors on
// several pictures at once) oversubscribe and contend for: four detecting threads took
// longer a picture than with OpenCV's own convolutions.
void keepToCallingThread()
{
    static const bool kept = [] {
        if (openblas_set_num_threads)
            openblas_set_num_threads(1);
        return true;
    }();
    (void)kept;
}

} // namespace

void BlasProducts::timesTransposed(int rows, int columns, int width, const float *left, const float *right, float *out)
{
    keepToCallingThread();
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, rows, columns, width, 1.0F, left, width, right, width, 0.0F, out, columns);
}

void BlasProducts::accumulate(int rows, int columns, int width, const float *left, const float *right, int rightStride, float *out, int outStride)
{
    keepToCallingThread();
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, rows, columns, width, 1.0F, left, width, right, rightStride, 1.0F, out, outStride);
}

extern "C" void korveloTimesTransposed(int rows, int columns, int width, const float *left, const float *right, float *out)
{
    BlasProducts::timesTransposed(rows, columns, width, left, right, out);
}
