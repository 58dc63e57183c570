/*
 * Measures what one scroll step costs the GUI thread when the cells carry templated label text.
 * The label setting is stored before the controller is built, and timing starts only once the
 * library has read its facts, so loading stays out of the figures. Each iteration then scrolls,
 * repaints and handles pending events, and BenchFrames gathers the wall and CPU times.
 */
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Platform/Settings/Defaults.h"
#include "bench/BenchApplication.h"
#include "bench/BenchFrames.h"
#include "bench/BenchShoot.h"

#include <QMainWindow>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <chrono>

// Scrolling the main window's sheet of 10,000 RAW photos with three label lines under each
// cell, one of them the headline from the photo's sidecar: under 8 ms a frame, since a
// sidecar whose modification time is unchanged is not read again.
namespace {

constexpr int labelledPhotos = 10000;
// At 40 scroll units a frame, 600 frames travel 24,000 units, wraps included.
constexpr int frameCount = 600;

void BM_GridScrollWithIPTCLabels(benchmark::State &state)
{
    const QString folder = BenchShoot::shootForSheet(state, labelledPhotos);
    if (folder.isEmpty())
        return;
    Defaults::standard().setValue(QStringLiteral("thumbnailLabels"),
                                  QVariantList{QStringLiteral("{mnn3} {day} {year4} {time} S#:{snum:-3,3}"),
                                               QStringLiteral("{file}"), QStringLiteral("{headline}")});
    MainController controller;
    controller.setQuiet(true);
    controller.sheetTabs().newTab();
    controller.window()->resize(1800, 1100);
    controller.window()->show();
    controller.sheetTabs().open({folder}, false, false, false, false);
    if (!BenchApplication::waitUntil([&] { return controller.library() && BenchShoot::everyFactRead(*controller.library(), labelledPhotos); },
                                     std::chrono::minutes(5))) {
        state.SkipWithError("the sheet's facts were not read");
        return;
    }
    GridView &grid = *controller.grid();
    QScrollBar *bar = grid.verticalScrollBar();
    BenchFrames frames;
    for (auto _ : state) {
        // Both CPU readings fall outside the wall-clock span, so taking them adds nothing to the
        // frame's wall time.
        const double cpu = BenchFrames::threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        // Wraps near the end: with a maximum of 1000, 980 goes to 20. The maximum must be above
        // zero for the remainder.
        bar->setValue((bar->value() + 40) % bar->maximum());
        // Unlike update(), repaint() paints before it returns, which keeps the painting inside the
        // timed span.
        grid.viewport()->repaint();
        QCoreApplication::processEvents();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        frames.add(wall, BenchFrames::threadCpuMs() - cpu);
        // Manual time is given in seconds, so 8 ms is passed as 0.008.
        state.SetIterationTime(wall / 1000);
    }
    frames.report(state, 8);
    Defaults::standard().remove(QStringLiteral("thumbnailLabels"));
}
BENCHMARK(BM_GridScrollWithIPTCLabels)->Unit(benchmark::kMillisecond)->Iterations(frameCount)->UseManualTime();

} // namespace
