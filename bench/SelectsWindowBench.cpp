#include "BenchWidgets.h"
#include "bench/BenchApplication.h"

#include "Korvelo/Selects/SelectsView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

// The Copy to Selects sheet reads the plan, the destinations and the collections at every
// redraw; the plan reads the Selects folders and hashes the copies already there, so it is
// made once per change of the picks. Targets: with 500 picks, 300 of them already in
// Selects, a redraw under 20 ms; on a 5,000-photo sheet the sheet is up within 150 ms (the
// burst check runs behind it).

namespace {

struct Sheet
{
    QTemporaryDir root;
    Project project;
    QList<Photo> photos;

    // `count` photos of one batch, the first `picks` tagged and the first `already` of
    // those copied to Selects before.
    Sheet(int count, int picks, int already)
    {
        project.name = QStringLiteral("Bench");
        project.folder = root.filePath(QStringLiteral("Bench"));
        const QString card = project.folder + QStringLiteral("/Day 1/Batch1/Card");
        const QString selects = project.folder + QStringLiteral("/Day 1/Batch1/Selects");
        QDir().mkpath(card);
        QDir().mkpath(selects);
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("IMG_%1.NEF").arg(i, 5, 10, QLatin1Char('0'));
            Photo photo(card + u'/' + name);
            if (i < picks) {
                const QByteArray bytes = QByteArray(64 * 1024, char(i));
                for (const QString &folder : i < already ? QStringList{card, selects} : QStringList{card}) {
                    QFile file(folder + u'/' + name);
                    file.open(QIODevice::WriteOnly);
                    file.write(bytes);
                }
                photo.setTagged(true);
            }
            photos.append(photo);
        }
    }
};

std::unique_ptr<SelectsView> viewOf(const std::shared_ptr<SelectsModel> &model)
{
    return std::make_unique<SelectsView>(model, [] {}, [] {}, nullptr, nullptr);
}

} // namespace

static void BM_SelectsWindowRedraw(benchmark::State &state)
{
    BenchWidgets::application();
    const Sheet sheet(500, 500, 300);
    auto model = std::make_shared<SelectsModel>(sheet.photos, QSet<int>(), sheet.project, QSet<QString>());
    const std::unique_ptr<SelectsView> view = viewOf(model);
    // Timed once the plan is shown: before, a redraw only says "Looking…".
    if (!BenchApplication::waitUntil([&] { return model->planReady(); }, std::chrono::minutes(1))) {
        state.SkipWithError("the plan never came");
        return;
    }
    view->resize(view->sizeHint());
    view->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        model->setCatalog(std::nullopt); // a change that leaves the picks alone redraws the sheet
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(view->grab()); // painted, as the window shows it
    }
    state.counters["target_ms"] = 20;
}
BENCHMARK(BM_SelectsWindowRedraw)->Unit(benchmark::kMillisecond);

static void BM_SelectsWindowOpensOnALargeSheet(benchmark::State &state)
{
    BenchWidgets::application();
    const Sheet sheet(5000, 500, 300);
    for (auto _ : state) {
        auto model = std::make_shared<SelectsModel>(sheet.photos, QSet<int>(), sheet.project, QSet<QString>());
        model->checkSimilar({std::nullopt, sheet.root.path(), {}});
        benchmark::DoNotOptimize(viewOf(model));
        // The plan and the burst check behind the sheet finish before the next opening.
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 150;
}
BENCHMARK(BM_SelectsWindowOpensOnALargeSheet)->Unit(benchmark::kMillisecond);
