#include "bench/BenchPeer.h"
#include "Platform/Files/AtomicFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The floor under every culling write: one small file replaced atomically and flushed.
static void BM_AtomicSmallFileWrite(benchmark::State &state)
{
    QTemporaryDir dir(QStringLiteral("korvelo-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("IMG_0001.XMP"));
    const QByteArray bytes(4096, 'x');
    for (auto _ : state)
        AtomicFile::write(path, bytes);
}
BENCHMARK(BM_AtomicSmallFileWrite)->Unit(benchmark::kMillisecond);

// The same replacement written by hand as most programs do it: write, fsync, rename, with
// no folder flush and no check. What the atomic write's extra safety costs is the gap.
static void BM_BareSmallFileWrite(benchmark::State &state)
{
    QTemporaryDir dir(QStringLiteral("korvelo-bench-XXXXXX"));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("IMG_0001.XMP")));
    const QByteArray bytes(4096, 'x');
    for (auto _ : state) {
        if (!BenchPeer::replaceByHand(path, bytes)) {
            state.SkipWithError("the bare write failed");
            break;
        }
    }
}
BENCHMARK(BM_BareSmallFileWrite)->Unit(benchmark::kMillisecond);
