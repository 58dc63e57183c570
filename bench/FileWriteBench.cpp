#include "Platform/AtomicFile.h"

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
