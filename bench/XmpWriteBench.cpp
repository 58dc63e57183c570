#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Metadata/CullWrite.h"
#include "KorveloCore/Photos/Photo.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

// One culling keystroke as it reaches the disk, as the sheet writes it (CullWrite): read
// the sidecar, take the fields the key changed into the values it holds, patch them in,
// check the packet, write it atomically with its flushes. Each keystroke is followed by
// the same bytes written by hand beside it with the same durability (write, fsync, rename,
// fsync of the folder), so both meet the disk in the same state and do the same work. The promises: a 95th percentile under 5 ms on a
// local disk, and within 1.3 times the bare write's (`p95_vs_bare`). KV_BENCH_DIR picks
// the disk (default /var/tmp). A percentile of 2,000 keystrokes: of 400, the slowest 5 %
// are 20 writes, and one of the disk's own flushes landing among them moved the ratio by
// more than its margin from run to run.
static void BM_XmpCullingWrite(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const Photo photo(dir.filePath(QStringLiteral("IMG_0001.CR3")));
    const QByteArray bare = QFile::encodeName(dir.filePath(QStringLiteral("IMG_0002.XMP")));
    const QString backups = dir.filePath(QStringLiteral("Sidecar backups"));
    const ColorClasses classes = ColorClasses::pm6Qel();
    XMP::Fields shown{1, 1, false};
    XMP::write(shown, photo.sidecar(), photo.frameNumber(), classes, backups);

    std::vector<double> culling;
    std::vector<double> byHand;
    qint64 keystroke = 0;
    for (auto _ : state) {
        ++keystroke;
        const XMP::Fields fields{1 + keystroke % 5, keystroke % 9, keystroke % 2 == 0};
        culling.push_back(1000 * BenchTiming::secondsOf([&] { CullWrite::write(photo, shown, fields, classes, backups); }));
        shown = fields;
        state.PauseTiming();
        QFile written(photo.sidecar());
        const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        bool replaced = false;
        byHand.push_back(1000 * BenchTiming::secondsOf([&] { replaced = BenchPeer::replaceByHand(bare, bytes, BenchPeer::FolderFlush::done); }));
        state.ResumeTiming();
        if (!replaced) {
            state.SkipWithError("the bare write failed");
            return;
        }
    }
    state.counters["p50_ms"] = BenchTiming::percentile(culling, 0.50);
    state.counters["p95_ms"] = BenchTiming::percentile(culling, 0.95);
    state.counters["bare_p50_ms"] = BenchTiming::percentile(byHand, 0.50);
    state.counters["bare_p95_ms"] = BenchTiming::percentile(byHand, 0.95);
    state.counters["p95_vs_bare"] = BenchTiming::percentile(culling, 0.95) / BenchTiming::percentile(byHand, 0.95);
}
BENCHMARK(BM_XmpCullingWrite)->Unit(benchmark::kMillisecond)->Iterations(2000);
