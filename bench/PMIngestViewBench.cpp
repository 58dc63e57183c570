#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/FolderIngest/PMIngestView.h"
#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The folder ingest window's promise: with two sources of 10,000 files each, one progress
// update (the rows, the incremental panel and the summary redrawn from the model) takes
// under 8 ms of main-thread time; the rows keep their counts per file list rather than
// counting them again for every redraw.
namespace {

QString folderOf(const QTemporaryDir &root, const QString &name, int files)
{
    const QString folder = root.filePath(name + QStringLiteral("/DCIM/100CANON"));
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        QFile file(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
    }
    return root.filePath(name);
}

} // namespace

static void BM_FolderIngestProgressUpdateOfTwoLargeSources(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made an application without widgets");
        return;
    }
    IngestModel::ignoreVolumes = true;
    QTemporaryDir root;
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    for (const QString &name : {QStringLiteral("First"), QStringLiteral("Second")})
        model.addSource(folderOf(root, name, 10'000), false, std::nullopt);
    PMIngestView view(model);
    if (!BenchApplication::waitUntil([&] {
            const auto &sources = model.sources();
            return std::all_of(sources.cbegin(), sources.cend(), [](const IngestSource &s) { return s.files.has_value(); });
        }, std::chrono::seconds(60))) {
        state.SkipWithError("the folders were not read");
        return;
    }
    view.show();
    QCoreApplication::processEvents();
    double seconds = 0;
    for (auto _ : state) {
        seconds += BenchTiming::secondsOf([&] {
            // What a run's progress callback announces: the sources changed.
            emit model.sourcesChanged();
            QCoreApplication::processEvents(); // the repaint of what changed
        });
    }
    state.counters["update_ms"] = 1000 * seconds / double(state.iterations());
    IngestModel::ignoreVolumes = false;
}
BENCHMARK(BM_FolderIngestProgressUpdateOfTwoLargeSources)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
