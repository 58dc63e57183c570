#include "bench/BenchApplication.h"
#include "bench/BenchCameraShoot.h"
#include "bench/BenchFrames.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"
#include "Korvelo/Output/SlideShowController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <numeric>
#include <vector>

// A slide show of 500 camera JPEGs of 24 megapixels, each its own file read from a cold
// cache, on a 1920 x 1080 screen, stepped through with the arrow key at a brisk viewer's
// pace. A step is the time from the key to the new picture painted; the pictures ahead
// are rendered by the show's workers meanwhile. The promise: every step whose picture was
// made ahead under 30 ms (`prefetched_max_ms`); a step that outran the workers waits for
// its decode (`render_p50_ms`, `render_p95_ms`, `render_max_ms`: each picture's render on
// a worker) with the main thread free (`key_max_ms`, its work at the key: the step and a
// repaint; `key_cpu_max_ms` its processor time, which tells work from waiting for a core).
// `max_step_ms`, `p95_step_ms` and `steps_over_30ms` count every step.
static void BM_SlideShowStepsThrough500CameraPhotos(benchmark::State &state)
{
    constexpr int photos = 500;
    constexpr auto pace = std::chrono::milliseconds(300);
    BenchWidgets::application();
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::fiveHundredWhole(state);
    if (!shoot)
        return;
    QList<int> ids(photos);
    std::iota(ids.begin(), ids.end(), 0);
    SlideShowSettings settings;
    settings.waitForSpace = true; // the viewer steps; the show's own timer stays out of it
    settings.loop = false;
    std::vector<double> prefetched, unprefetched, atKey, atKeyCpu;
    std::mutex rendersLock;
    std::vector<double> renders;
    for (auto _ : state) {
        BenchCameraShoot::dropCache(*shoot);
        SlideShowController show(ids, settings, [&](int id) { return Photo(shoot->files.at(id)); },
                                 [&](int id) { return Variables::Context(shoot->files.at(id), PhotoInfo{}); });
        show.setRender([render = show.renderer(), &rendersLock, &renders](const Photo &photo) {
            QImage picture;
            const double ms = 1000 * BenchTiming::secondsOf([&] { picture = render(photo); });
            const std::scoped_lock lock(rendersLock);
            renders.push_back(ms);
            return picture;
        });
        show.begin();
        for (int shown = 1; shown < photos; ++shown) {
            BenchApplication::waitUntil([] { return false; }, pace);
            const bool madeAhead = show.cached().contains(ids.at(shown));
            const auto key = std::chrono::steady_clock::now();
            const double keyCpu = BenchFrames::threadCpuMs();
            atKey.push_back(1000 * BenchTiming::secondsOf([&] {
                show.step(+1);
                show.repaint();
            }));
            atKeyCpu.push_back(BenchFrames::threadCpuMs() - keyCpu);
            if (show.isWaiting()) {
                BenchApplication::waitUntil([&] { return !show.isWaiting(); });
                show.repaint();
            }
            (madeAhead ? prefetched : unprefetched).push_back(BenchTiming::millisecondsSince(key));
        }
        show.end();
    }
    std::vector<double> steps = prefetched;
    steps.insert(steps.end(), unprefetched.begin(), unprefetched.end());
    state.counters["p95_step_ms"] = BenchTiming::percentile(steps, 0.95);
    state.counters["max_step_ms"] = *std::max_element(steps.begin(), steps.end());
    state.counters["steps_over_30ms"] = double(std::count_if(steps.begin(), steps.end(), [](double ms) { return ms >= 30; }));
    state.counters["prefetched_steps"] = double(prefetched.size());
    if (!prefetched.empty()) {
        state.counters["prefetched_p95_ms"] = BenchTiming::percentile(prefetched, 0.95);
        state.counters["prefetched_max_ms"] = *std::max_element(prefetched.begin(), prefetched.end());
    }
    if (!unprefetched.empty()) {
        state.counters["unprefetched_p50_ms"] = BenchTiming::percentile(unprefetched, 0.50);
        state.counters["unprefetched_max_ms"] = *std::max_element(unprefetched.begin(), unprefetched.end());
    }
    state.counters["key_p95_ms"] = BenchTiming::percentile(atKey, 0.95);
    state.counters["key_max_ms"] = *std::max_element(atKey.begin(), atKey.end());
    state.counters["key_cpu_max_ms"] = *std::max_element(atKeyCpu.begin(), atKeyCpu.end());
    const std::scoped_lock lock(rendersLock);
    state.counters["render_p50_ms"] = BenchTiming::percentile(renders, 0.50);
    state.counters["render_p95_ms"] = BenchTiming::percentile(renders, 0.95);
    state.counters["render_max_ms"] = *std::max_element(renders.begin(), renders.end());
}
BENCHMARK(BM_SlideShowStepsThrough500CameraPhotos)->Unit(benchmark::kSecond)->Iterations(1);
