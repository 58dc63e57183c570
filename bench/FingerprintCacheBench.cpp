/*
 * Times two sides of the fingerprint cache: looking up and grouping a folder whose entries are all
 * stored, and computing one entry from a photo. The first fills and saves a cache, then asks for
 * it again by folder in each iteration; the second calls computeStack directly, with no folder
 * cache in between. Times are reported but not judged: only a missing entry or print fails a run.
 */
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPhotos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Stacking a folder whose prints are all cached opens no picture: 5,000 look-ups by name,
// size and date, then the grouping, under a second. A print missing from the cache is
// made from a camera JPEG's embedded preview in under 40 ms on one core. Reported:
// "seconds" and "milliseconds".

namespace {

constexpr int fingerprintedPhotos = 5'000;

void BM_StacksOfAFolderWhoseCacheIsFull(benchmark::State &state)
{
    QTemporaryDir shoot(BenchDisk::folderTemplate());
    QImage picture(64, 48, QImage::Format_RGB32);
    QStringList paths;
    {
        const auto cache = FingerprintCache::folderCache(shoot.path());
        const QDateTime start = QDateTime::currentDateTimeUtc();
        for (int number = 0; number < fingerprintedPhotos; ++number) {
            const QString path = shoot.filePath(QStringLiteral("IMG_%1.JPG").arg(number, 5, 10, QLatin1Char('0')));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("jpeg");
            // Closing flushes the four bytes to disk. Entries are looked up by size and date too,
            // so the file must be final before its entry is set.
            file.close();
            paths.append(path);
            // Bursts of eight alike frames, a second apart.
            picture.fill(QColor::fromHsv((number / 8) * 47 % 360, 200, 200));
            // The hue moves 47 degrees per burst: frames 0 to 7 get 0, frames 8 to 15 get 47, and
            // frames 64 to 71 wrap from 376 to 16. Neighbouring bursts therefore differ clearly
            // while frames within one are identical.
            cache->set({start.addSecs(number), FingerprintCache::featurePrint(picture), FingerprintCache::version}, path);
        }
        // Saved before the block lets go of this handle, because the timed loop asks for the
        // folder's cache anew.
        cache->save();
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto cache = FingerprintCache::folderCache(shoot.path());
        QList<std::optional<FingerprintCache::Entry>> entries;
        entries.reserve(fingerprintedPhotos);
        for (const QString &path : std::as_const(paths))
            entries.append(cache->entry(path));
        const QList<QList<int>> stacks = FingerprintCache::stacks(entries);
        state.counters["seconds"] = double(clock.nsecsElapsed()) / 1e9;
        state.counters["stacks"] = double(stacks.size());
        // Checked after the clock is read, so it adds nothing to the figure. A missing entry stays
        // in the list as an empty optional, which is how it is noticed here.
        if (std::any_of(entries.begin(), entries.end(), [](const auto &entry) { return !entry; }))
            state.SkipWithError("an entry was missing from the full cache");
    }
}
BENCHMARK(BM_StacksOfAFolderWhoseCacheIsFull)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MissingPrintOfACameraJpeg(benchmark::State &state)
{
    QTemporaryDir shoot(BenchDisk::folderTemplate());
    const QString photo = BenchPhotos::cameraJpeg(shoot.path());
    if (photo.isEmpty()) {
        state.SkipWithError("could not make the camera JPEG: it needs mate-backgrounds and exiv2");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const FingerprintCache::Entry entry = FingerprintCache::computeStack(photo);
        state.counters["milliseconds"] = double(clock.nsecsElapsed()) / 1e6;
        if (!entry.print)
            state.SkipWithError("no print was made");
    }
}
BENCHMARK(BM_MissingPrintOfACameraJpeg)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
