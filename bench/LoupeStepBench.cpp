#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchImages.h"
#include "bench/BenchJpeg.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <memory>

// The loupe with 24-megapixel JPEGs: holding Right at 15 steps a second, each step's work on
// the main thread stays within one 16 ms frame and the steps never fall behind; zooming
// draws the picture at hand in the same call, the part in view turns sharp within 300 ms and
// the whole picture follows within 1.1 × a bare decode, cold, off the disk (the copies lie
// on the benchmarks' disk, not in memory).

namespace {

constexpr int jpegCount = 40;
constexpr auto heldKeyInterval = std::chrono::milliseconds(66);
constexpr double frameSeconds = 0.016;
constexpr double fullSeconds = 0.3;

// Copies of one camera-like 6000 × 4000 JPEG.
const QTemporaryDir &jpegCopies()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(BenchDisk::folderTemplate());
        const QString first = BenchImages::cameraJpeg(made.path(), true);
        for (int i = 0; i < jpegCount; ++i)
            QFile::copy(first, made.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
        QFile::remove(first);
        return made;
    }();
    return dir;
}

// A controller on the shoot, its loupe open on the first photo with that picture shown.
std::unique_ptr<MainController> loupeOnShoot()
{
    auto controller = std::make_unique<MainController>();
    controller->setQuiet(true);
    std::shared_ptr<Library> library = Library::make({jpegCopies().path()}, false);
    BenchApplication::waitUntil([&] { return !library->infos().isEmpty() && library->infos().first().has_value(); });
    controller->setLibrary(library);
    controller->preview()->pane()->resize(1600, 1000);
    controller->previewWiring().showLoupe(0);
    BenchApplication::waitUntil([&] { return controller->preview()->pane()->shown() == LoupeView::Shown::full; });
    return controller;
}

QString currentURL(const MainController &controller)
{
    return controller.library()->photos().at(*controller.place().currentPhoto()).url();
}

void BM_LoupeHoldingRight(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    for (auto _ : state) {
        const std::unique_ptr<MainController> controller = loupeOnShoot();
        ImagePipeline &pipeline = *controller->pipeline();
        double slowest = 0;
        int steps = 0;
        int late = 0;
        QTimer held;
        held.setInterval(heldKeyInterval);
        QObject::connect(&held, &QTimer::timeout, [&] {
            // The ring keeps the next photos' pictures loading ahead; a step whose picture
            // has not arrived yet is a step that fell behind.
            const QList<QString> ahead = controller->previewWiring().ring();
            if (ahead.size() > 1 && pipeline.loupeImage(ahead.at(1)).isNull())
                ++late;
            slowest = std::max(slowest, BenchTiming::secondsOf([&] { controller->previewWiring().stepInPreview(1); }));
            ++steps;
        });
        held.start();
        BenchApplication::waitUntil([&] { return steps == jpegCount - 1; });
        held.stop();
        state.counters["slowestStepMs"] = slowest * 1000;
        state.counters["lateSteps"] = late;
        if (slowest > frameSeconds)
            state.SkipWithError("a step took longer than a 16 ms frame on the main thread");
        else if (late > 0)
            state.SkipWithError("the prefetched pictures fell behind the held key");
    }
}
BENCHMARK(BM_LoupeHoldingRight)->Iterations(1)->Unit(benchmark::kSecond);

// Zooming cold to 100 % in a window of a 1920 × 1080 screen: the photo's pages are dropped
// from the cache before the zoom and before the bare decode of the same file it is compared
// with, the two in turns. Timed from the zoom: the part in view shown sharp over the
// stand-in (`regionMs`; the loupe asks for it and the image pipeline decodes it alone, as
// the preview's wiring answers), and the whole picture shown (`fullMs`). The figures are
// reported whatever they are: `vs_bare` is the whole picture's time over the bare decode's
// (goal 1.1), `region_vs_target` the part's over 300 ms.
void BM_LoupeZoomCold(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    double full = 0;
    double region = 0;
    double bare = 0;
    int drawnAtOnce = 0;
    for (auto _ : state) {
        const std::unique_ptr<MainController> controller = loupeOnShoot();
        LoupeView *pane = controller->preview()->pane();
        // On screen, as the user sees it: the part in view and its pixels are a real window's.
        controller->preview()->resize(1900, 1060);
        controller->preview()->show();
        BenchApplication::waitUntil([pane] { return pane->isVisible() && pane->window()->windowHandle()->isExposed(); });
        const QString url = currentURL(*controller);
        ImagePipeline &pipeline = *controller->pipeline();
        pane->onSharpRegionWanted = [&pipeline, pane = QPointer<LoupeView>(pane), url](QRectF fraction, QSize onScreen) {
            pipeline.loadRegion(url, fraction, onScreen, [pane](const QImage &picture, const QRectF &covered) {
                if (pane)
                    pane->showSharpRegion(picture, covered);
            });
        };
        BenchDisk::dropCache(url);
        const auto start = std::chrono::steady_clock::now();
        const auto since = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        controller->loupeTools().presetZoom(1);
        drawnAtOnce += pane->zoomed() ? 1 : 0;
        std::optional<double> sharp;
        BenchApplication::waitUntil(
            [&] {
                if (!sharp && !pane->sharpRegion().isNull())
                    sharp = since();
                return pipeline.fullIsFinal(url) && pane->zoomed();
            },
            std::chrono::seconds(10));
        const double seconds = since();
        full += seconds;
        // The part in view came no later than the whole picture, which makes it sharp too.
        region += sharp.value_or(seconds);
        state.SetIterationTime(seconds);
        BenchDisk::dropCache(url);
        bool decoded = false;
        bare += BenchTiming::secondsOf([&] { decoded = BenchJpeg::bareDecode(url); });
        if (!decoded) {
            state.SkipWithError("libjpeg-turbo could not decode the photo");
            return;
        }
    }
    const double runs = double(state.iterations());
    state.counters["fullMs"] = full * 1000 / runs;
    state.counters["regionMs"] = region * 1000 / runs;
    state.counters["bareMs"] = bare * 1000 / runs;
    state.counters["vs_bare"] = full / bare;
    state.counters["region_vs_bare"] = region / bare;
    state.counters["region_vs_target"] = region / runs / fullSeconds;
    // Whether the picture at hand was drawn in the zoom's own call, in every round.
    state.counters["drawnAtOnce"] = drawnAtOnce / runs;
}
BENCHMARK(BM_LoupeZoomCold)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
