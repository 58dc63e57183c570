#include "KorveloCore/Imaging/EditMatch.h"
#include "bench/BenchImages.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>

// A 24-megapixel rendering matched to a 2,048-pixel edited preview, as the loupe asks for
// it. The promise: the line-up under 0.5 s and the whole match under 1.5 s on 4 cores.
// There is no outside program that does this; the counters are the times over the promise.

namespace {

// The middle of a bitmap.
EditMatch::Bitmap centre(const EditMatch::Bitmap &from, QSize size)
{
    EditMatch::Bitmap out(size.width(), size.height());
    const int left = (from.width - out.width) / 2;
    const int top = (from.height - out.height) / 2;
    for (int y = 0; y < out.height; ++y)
        std::copy_n(from.pixel(left, top + y), out.row, out.pixel(0, y));
    return out;
}

void BM_EditMatchOf24MPRendering(benchmark::State &state)
{
    const EditMatch::Bitmap plain = *EditMatch::Bitmap::drawn(BenchImages::tiled24MP());
    // The editor's preview: the plain picture shrunk, 2 % larger and cropped to the middle.
    const EditMatch::Bitmap preview = centre(plain.resized({2088, 1392}), {2048, 1365});
    double lineUp = 0;
    double whole = 0;
    for (auto _ : state) {
        const EditMatch::Bitmap small = plain.resized({2048, 1365});
        lineUp += BenchTiming::secondsOf([&] { benchmark::DoNotOptimize(EditMatch::lineUp(small, preview)); });
        whole += BenchTiming::secondsOf([&] { benchmark::DoNotOptimize(EditMatch::match(plain, preview, std::nullopt)); });
    }
    const double runs = double(state.iterations());
    state.counters["lineUpOverPromise"] = lineUp / runs / 0.5;
    state.counters["matchOverPromise"] = whole / runs / 1.5;
}
BENCHMARK(BM_EditMatchOf24MPRendering)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
