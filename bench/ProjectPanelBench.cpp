#include "Korvelo/ProjectPanel/ProjectPanelModel.h"
#include "bench/BenchApplication.h"
#include "bench/BenchImages.h"
#include "bench/BenchTiming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <unistd.h>

// The project panel's promises: its model (two folder listings) is built on the main
// thread in under 20 ms for a project of 100 day folders; a day folder of 2,000 photos is
// counted and given its three thumbnails in under 2 s, off the main thread.
namespace {

Project projectIn(const QString &folder)
{
    Project project;
    project.name = QStringLiteral("Festival");
    project.firstDay = QDateTime(QDate(2025, 6, 13), QTime(0, 0));
    project.days = 100;
    project.rawsAndFinals = true;
    project.folder = folder;
    return project;
}

} // namespace

static void BM_ProjectPanelModelOf100Folders(benchmark::State &state)
{
    BenchApplication::ensure();
    QTemporaryDir root;
    const QString folder = root.filePath("Festival");
    for (int day = 1; day <= 100; ++day)
        QDir().mkpath(QStringLiteral("%1/RAWS/Day %2").arg(folder).arg(day));
    for (const char *other : {"Admin", "FINALS/Web", "FINALS/Print", "Video", "Contracts"})
        QDir().mkpath(folder + u'/' + QLatin1String(other));
    const Project project = projectIn(folder);
    double seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<ProjectPanelModel> model;
        seconds += BenchTiming::secondsOf([&] { model = std::make_unique<ProjectPanelModel>(project); });
        if (model->folders().size() != 100 || model->others().size() != 5)
            state.SkipWithError("the folders were not all listed");
        model->cancelled = true;
        BenchApplication::waitUntil([&] { return !model->isCounting(); });
    }
    state.counters["build_ms"] = 1000 * seconds / double(state.iterations());
}
BENCHMARK(BM_ProjectPanelModelOf100Folders)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

static void BM_ProjectPanelCountOf2000Photos(benchmark::State &state)
{
    BenchApplication::ensure();
    QTemporaryDir root;
    const QString folder = root.filePath("Festival");
    const QString day = folder + QStringLiteral("/RAWS/Day 1");
    QDir().mkpath(day);
    // One camera-sized JPEG under 2,000 names: the scan reads names, the thumbnails read
    // three whole files, so links weigh as much as copies would.
    const QString first = BenchImages::cameraJpeg(day, true);
    for (int number = 1; number < 2000; ++number) {
        const QString name = QStringLiteral("%1/IMG_%2.JPG").arg(day).arg(number, 5, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) != 0)
            state.SkipWithError("could not link the photos");
    }
    const Project project = projectIn(folder);
    double seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<ProjectPanelModel> model;
        seconds += BenchTiming::secondsOf([&] {
            model = std::make_unique<ProjectPanelModel>(project);
            BenchApplication::waitUntil([&] { return !model->isCounting(); });
        });
        const auto &counted = model->folders().at(0);
        if (counted.count != 2000 || counted.thumbs.size() != 3)
            state.SkipWithError("the day was not counted with three thumbnails");
    }
    state.counters["count_s"] = seconds / double(state.iterations());
}
BENCHMARK(BM_ProjectPanelCountOf2000Photos)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
