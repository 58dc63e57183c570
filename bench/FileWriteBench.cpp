#include "Platform/AtomicFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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
    const QByteArray temporary = path + ".tmp";
    const QByteArray bytes(4096, 'x');
    for (auto _ : state) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0
            || ::close(fd) != 0 || std::rename(temporary.constData(), path.constData()) != 0) {
            state.SkipWithError("the bare write failed");
            break;
        }
    }
}
BENCHMARK(BM_BareSmallFileWrite)->Unit(benchmark::kMillisecond);
