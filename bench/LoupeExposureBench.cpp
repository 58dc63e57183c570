#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "bench/BenchApplication.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

// Stepping through 200 RAW files in the loupe at 8 photos a second: the promise is that the
// exposure readout of at least 95 % of the steps was read ahead before the step arrived.
// A step asks for reads as the loupe bar does: the readout itself on a miss, and the stacks
// ahead on every step. The sheet's own facts are left out, since with them every readout is
// built at once and nothing needs reading ahead.

namespace {

constexpr int rawFileCount = 200;
constexpr auto stepInterval = std::chrono::milliseconds(125);

// 200 copies of one real Canon CR3.
const QTemporaryDir &rawShoot()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        for (int i = 0; i < rawFileCount; ++i)
            QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/CanonRaw.cr3"),
                        made.filePath(QStringLiteral("RAW_%1.CR3").arg(i, 4, 10, QLatin1Char('0'))));
        return made;
    }();
    return dir;
}

void BM_LoupeExposureReadAhead(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    for (auto _ : state) {
        MainController controller;
        controller.setLibrary(Library::make({rawShoot().path()}, false));
        const Library &library = *controller.library();
        int position = 0;
        int cached = 0;
        QTimer stepper;
        stepper.setInterval(stepInterval);
        QObject::connect(&stepper, &QTimer::timeout, [&] {
            const QString url = library.photos().at(library.members().at(position).first()).url();
            controller.previewWiring().showInLoupe(position, 0);
            const bool hit = controller.loupeTools().exposures().contains(url);
            cached += hit ? 1 : 0;
            controller.loupeTools().prefetchExposures(hit ? std::nullopt : std::optional(url));
            ++position;
        });
        stepper.start();
        BenchApplication::waitUntil([&] { return position == int(library.members().size()); });
        stepper.stop();
        state.counters["cachedShare"] = double(cached) / rawFileCount;
        if (cached < rawFileCount * 95 / 100)
            state.SkipWithError("fewer than 95 % of the steps found their readout read ahead");
    }
}
BENCHMARK(BM_LoupeExposureReadAhead)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
