#include "Korvelo/SettingsWindow/CachingPage.h"
#include "KorveloCore/Support/AppPaths.h"
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int thumbnails = 300'000;

// A thumbnail cache of 300,000 small files in 256 folders, as the cache spreads them.
void fillCache(const QString &folder)
{
    for (int index = 0; index < thumbnails; ++index) {
        const QString sub = folder + QStringLiteral("/%1").arg(index % 256, 2, 16, QLatin1Char('0'));
        if (index < 256)
            QDir().mkpath(sub);
        QFile file(sub + QStringLiteral("/%1.jpg").arg(index));
        file.open(QIODevice::WriteOnly);
        file.write("thumbnail");
    }
}

} // namespace

// Measuring a thumbnail cache of 300,000 files on the disk. The promise: under 10 s.
static void BM_CachingPageMeasureThumbnails(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString folder = dir.filePath(QStringLiteral("Thumbnails"));
    fillCache(folder);
    for (auto _ : state) {
        const ThumbCache::Totals totals = CachingPage::size(folder);
        if (totals.files != thumbnails)
            state.SkipWithError("miscounted");
    }
}
BENCHMARK(BM_CachingPageMeasureThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3);

// The page stays responsive while it measures the same cache in the support folder: the
// longest the main thread goes without handling its events, from making the page until
// the sizes show, the page's first showing included. The promise: no stall a user notices
// (under 100 ms), however long the walk takes.
static void BM_CachingPageResponsiveWhileMeasuring(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made an application without widgets");
        return;
    }
    const QString folder = ThumbCache::folder();
    fillCache(folder);
    for (auto _ : state) {
        CachingPage page([](const Alert &) { return 1; });
        page.show();
        bool measured = false;
        QObject::connect(&page, &CachingPage::measured, [&measured] { measured = true; });
        QElapsedTimer sinceLastEvent;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceLastEvent.restart());
        });
        sinceLastEvent.start();
        tick.start(1);
        BenchApplication::waitUntil([&measured] { return measured; });
        state.counters["longestStallMs"] = double(longest);
    }
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_CachingPageResponsiveWhileMeasuring)->Unit(benchmark::kMillisecond)->Iterations(1);
