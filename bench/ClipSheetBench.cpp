#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "bench/BenchApplication.h"
#include "bench/BenchCameraClip.h"
#include "bench/BenchDisk.h"
#include "bench/BenchFrames.h"
#include "bench/BenchKeyFrame.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QMainWindow>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <chrono>
#include <future>

// Scrolling the main window's sheet of 200 distinct camera-like 4K clips, cold, while their
// posters are made: each costs a key frame's decoding (hundreds of milliseconds that no
// setting shortens), so they are made off the main thread, several at once, and the
// frames stay under 8 ms while they fill in. The first poster shows within the floor of
// decoding one such key frame (libavcodec alone, in-process, cold).
namespace {

constexpr int clipCount = 200;
constexpr auto fillLimit = std::chrono::minutes(5);

double floorSeconds(const QString &clip)
{
    BenchDisk::dropCache(clip);
    return BenchTiming::secondsOf([&] { std::async(std::launch::async, [&] { return BenchKeyFrame::decode(clip, 0); }).get(); });
}

void BM_ClipSheetScrollWhilePostersFill(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made an application without widgets; run this one alone");
        return;
    }
    QString why;
    const QString folder = BenchCameraClip::sheetOfClips(clipCount, why);
    if (folder.isEmpty()) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    const QStringList clips = QDir(folder).entryList({QStringLiteral("*.MP4")}, QDir::Files, QDir::Name);
    for (auto _ : state) {
        const double floor = floorSeconds(QDir(folder).filePath(clips.last()));
        for (const QString &clip : clips)
            BenchDisk::dropCache(QDir(folder).filePath(clip));
        MainController controller;
        controller.setQuiet(true);
        controller.sheetTabs().newTab();
        controller.window()->resize(1800, 1100);
        controller.window()->show();
        const auto opened = std::chrono::steady_clock::now();
        controller.sheetTabs().open({folder}, false, false, false, false);
        if (!BenchApplication::waitUntil([&] { return controller.library() && controller.library()->photos().size() == clipCount; })) {
            state.SkipWithError("the sheet never listed the clips");
            return;
        }
        GridView &grid = *controller.grid();
        ImagePipeline &pipeline = *controller.pipeline();
        QScrollBar *bar = grid.verticalScrollBar();
        // One frame of the scroll: its wall time, and it is kept with the main thread's CPU.
        const auto frame = [&](BenchFrames &frames) {
            const double cpu = BenchFrames::threadCpuMs();
            const auto start = std::chrono::steady_clock::now();
            bar->setValue(bar->maximum() > 0 ? (bar->value() + 40) % bar->maximum() : 0);
            grid.viewport()->repaint();
            QCoreApplication::processEvents();
            const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            frames.add(wall, BenchFrames::threadCpuMs() - cpu);
            return wall;
        };
        BenchFrames frames;
        double firstPosterMs = 0, slowestMs = 0;
        int frameCount = 0;
        while (pipeline.thumbCount() < clipCount && std::chrono::steady_clock::now() - opened < fillLimit) {
            slowestMs = std::max(slowestMs, frame(frames));
            ++frameCount;
            if (firstPosterMs == 0 && pipeline.thumbCount() > 0)
                firstPosterMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count();
        }
        const double filledS = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
        if (pipeline.thumbCount() < clipCount) {
            state.SkipWithError("not every poster was made within five minutes");
            return;
        }
        frames.report(state, 8);
        // The same scroll once every poster is held, in the same run: the sheet's own frames
        // under the machine's load, the floor of those above.
        BenchFrames filled;
        for (int i = 0; i < std::min(frameCount, 600); ++i)
            frame(filled);
        state.counters["held_wall_p95_ms"] = filled.wallMs(0.95);
        state.counters["held_cpu_p95_ms"] = filled.cpuMs(0.95);
        state.counters["slowest_frame_ms"] = slowestMs;
        state.counters["frames"] = frameCount;
        state.counters["first_poster_ms"] = firstPosterMs;
        state.counters["floor_ms"] = 1000 * floor;
        state.counters["first_vs_floor"] = firstPosterMs / (1000 * floor);
        state.counters["filled_s"] = filledS;
        state.SetIterationTime(filledS);
    }
}
BENCHMARK(BM_ClipSheetScrollWhilePostersFill)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
