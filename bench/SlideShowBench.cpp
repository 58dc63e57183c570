#include "bench/BenchApplication.h"
#include "bench/BenchCameraShoot.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"
#include "Korvelo/Output/SlideShowController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

// A slide show of 500 camera JPEGs of 24 megapixels, each its own file read from a cold
// cache, on a 1920 x 1080 screen, stepped through with the arrow key at a brisk viewer's
// pace. A step is the main thread's work from the key to the new picture painted; the
// pictures ahead are rendered by the show's workers meanwhile. The promise: every step
// under 30 ms (`max_step_ms`; `p95_step_ms` beside it).
static void BM_SlideShowStepsThrough500CameraPhotos(benchmark::State &state)
{
    constexpr int photos = 500;
    constexpr auto pace = std::chrono::milliseconds(300);
    BenchWidgets::application();
    QString why;
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::made(photos, photos, 1536 * 1024, why);
    if (!shoot) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    QList<int> ids(photos);
    std::iota(ids.begin(), ids.end(), 0);
    SlideShowSettings settings;
    settings.waitForSpace = true; // the viewer steps; the show's own timer stays out of it
    settings.loop = false;
    std::vector<double> steps;
    for (auto _ : state) {
        BenchCameraShoot::dropCache(*shoot);
        SlideShowController show(ids, settings, [&](int id) { return Photo(shoot->files.at(id)); },
                                 [&](int id) { return Variables::Context(shoot->files.at(id), PhotoInfo{}); });
        show.begin();
        for (int shown = 1; shown < photos; ++shown) {
            BenchApplication::waitUntil([] { return false; }, pace);
            steps.push_back(1000 * BenchTiming::secondsOf([&] {
                show.step(+1);
                show.repaint();
            }));
        }
        show.end();
    }
    std::sort(steps.begin(), steps.end());
    state.counters["p95_step_ms"] = steps[size_t(0.95 * double(steps.size() - 1))];
    state.counters["max_step_ms"] = steps.back();
    state.counters["steps_over_30ms"] = double(std::count_if(steps.begin(), steps.end(), [](double ms) { return ms >= 30; }));
}
BENCHMARK(BM_SlideShowStepsThrough500CameraPhotos)->Unit(benchmark::kSecond)->Iterations(1);
