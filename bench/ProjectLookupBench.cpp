#include "KorveloCore/Projects/Project.h"
#include "bench/BenchTiming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Finding the project of every photo of a day folder, as a sheet and an ingest do. The
// promises: 10,000 photos three levels below the home under 0.5 s with an empty lookup
// cache, under 20 ms from the cache.
namespace {

constexpr int photoCount = 10000;

QStringList dayOfPhotos(const QString &home)
{
    QDir().mkpath(home + "/RAWS/Day 1");
    Project project;
    project.name = QStringLiteral("Gala");
    project.firstDay = QDateTime::currentDateTimeUtc();
    project.rawsAndFinals = true;
    project.folder = home;
    project.save();
    QStringList photos;
    for (int number = 0; number < photoCount; ++number) {
        photos.append(QStringLiteral("%1/RAWS/Day 1/IMG_%2.CR3").arg(home).arg(number, 5, 10, QLatin1Char('0')));
        QFile(photos.last()).open(QIODevice::WriteOnly);
    }
    return photos;
}

bool allFound(const QStringList &photos)
{
    return std::all_of(photos.begin(), photos.end(), [](const QString &photo) { return Project::containing(photo).has_value(); });
}

} // namespace

static void BM_ProjectContaining10000Photos(benchmark::State &state)
{
    QTemporaryDir root;
    const QStringList photos = dayOfPhotos(root.filePath("Gala"));
    double first = 0;
    double cached = 0;
    for (auto _ : state) {
        Project::forgetLookups();
        bool found = true;
        first += BenchTiming::secondsOf([&] { found = allFound(photos); });
        cached += BenchTiming::secondsOf([&] { found = found && allFound(photos); });
        if (!found)
            state.SkipWithError("a photo found no project");
    }
    state.counters["first_ms"] = 1000 * first / double(state.iterations());
    state.counters["cached_ms"] = 1000 * cached / double(state.iterations());
}
BENCHMARK(BM_ProjectContaining10000Photos)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
