#include "Korvelo/Loupe/ClippingOverlay.h"
#include "bench/BenchImages.h"

#include <QtConcurrent/qtconcurrenttask.h>
#include <benchmark/benchmark.h>

// The loupe's clipping overlay of a 2,048-pixel loupe picture, computed on a worker as the
// loupe asks for it. The promise is under 40 ms.

namespace {

void BM_ClippingOverlayOfLoupePicture(benchmark::State &state)
{
    const QImage picture = BenchImages::photoLike(QSize(2048, 1365));
    const auto segment = ClippingOverlay::Segment(state.range(0));
    for (auto _ : state) {
        QImage overlay = QtConcurrent::task([&picture, segment] { return ClippingOverlay::make(picture, 252, 3, segment); })
                             .spawn()
                             .result();
        benchmark::DoNotOptimize(overlay);
    }
}
BENCHMARK(BM_ClippingOverlayOfLoupePicture)
    ->Arg(ClippingOverlay::highlights)
    ->Arg(ClippingOverlay::both)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
