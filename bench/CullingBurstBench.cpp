#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "KorveloCore/Metadata/XMP.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// Culling at speed on a 5,000-photo sheet: a burst of 100 rating keys, one photo each as
// the user steps through. The promises: a key never waits for the write queue (the call
// returns once memory, redraw and undo are done), and every sidecar is on disk within 1 s
// of the last key.
namespace {

using Clock = std::chrono::steady_clock;

constexpr int sheetSize = 5000;
constexpr int burst = 100;

// 5,000 RAW files with sidecars.
const QTemporaryDir &rawsWithSidecars()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        const QByteArray packet = XMP::patch(XMP::emptyPacket(), {}, QStringLiteral("000000"), ColorClasses::current()).toUtf8();
        for (int i = 0; i < sheetSize; ++i) {
            const QString stem = made.filePath(QStringLiteral("RAW_%1").arg(i, 4, 10, QLatin1Char('0')));
            for (const auto &[path, bytes] : {std::pair{stem + QStringLiteral(".CR3"), QByteArray(4096, '\0')},
                                              std::pair{stem + QStringLiteral(".xmp"), packet}}) {
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(bytes);
            }
        }
        return made;
    }();
    return dir;
}

} // namespace

static void BM_CullingBurst100KeysOn5000Photos(benchmark::State &state)
{
    BenchApplication::ensure();
    const std::shared_ptr<Library> library = Library::make({rawsWithSidecars().path()}, false);
    library->waitForMetadata();
    QUndoStack undo;
    library->setUndoStack(&undo);
    double slowestKey = 0;
    double keys = 0;
    double firstBurst = 0;
    double onDisk = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int key = 0; key < burst; ++key) {
            const int photo = (key * 37) % sheetSize;
            const int stars = (key + round) % 5 + 1;
            const Clock::time_point start = Clock::now();
            library->update({photo}, [stars](Photo &changed) { changed.setRating(stars); });
            const double took = BenchTiming::millisecondsSince(start);
            slowestKey = std::max(slowestKey, took);
            keys += took;
        }
        const Clock::time_point lastKey = Clock::now();
        library->waitForWrites();
        // The first burst also makes the photos' one-time safety copies.
        (round == 1 ? firstBurst : onDisk) += BenchTiming::millisecondsSince(lastKey);
    }
    state.counters["slowest_key_ms"] = slowestKey;
    state.counters["mean_key_ms"] = keys / double(burst * state.iterations());
    state.counters["first_burst_on_disk_ms"] = firstBurst;
    state.counters["on_disk_after_last_key_ms"] = onDisk / double(state.iterations() - 1);
}
BENCHMARK(BM_CullingBurst100KeysOn5000Photos)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
