#include "bench/BenchCameraShoot.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <sys/resource.h>

// A 24-megapixel camera JPEG exported as a sharpened, watermarked 2048-pixel JPEG with its
// metadata, written safely, by a process of its own (korvelo-export-one, the export run's
// own path), against libvips's vipsthumbnail making a 2048-pixel JPEG at the same quality
// from the same file: both timed whole, from start to exit. Each round takes the next of
// the shared shoot's distinct camera JPEGs, drops its pages from the cache before each
// run, and turns which one goes first. The peer does less (no sharpening, no watermark,
// no safe write), so its ratio is a floor to approach. The iteration time is ours; the
// counters are the peer's time over ours, in CPU time of the process and in wall time (1:
// as fast as the peer). The goal is the peer's wall time over ours at least 1.
namespace {

struct Cost
{
    double cpu = 0;
    double wall = 0;
};

double cpuSeconds(int who)
{
    timespec used{};
    clock_gettime(who, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

// The children's CPU time is counted once they have been waited for.
double childSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template<typename Work>
Cost coldCostOf(const QString &path, Work work)
{
    BenchDisk::dropCache(path);
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) + childSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) + childSeconds() - cpu,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

} // namespace

static void BM_ExportFrom24MegapixelJpeg(benchmark::State &state)
{
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::fiveHundredWhole(state);
    if (!shoot)
        return;
    QTemporaryDir dir(BenchDisk::folderTemplate());
    // Built beside this benchmark.
    const QString exportOne = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath()
        + QStringLiteral("/korvelo-export-one");
    Cost ours;
    Cost theirs;
    qsizetype next = 0;
    for (auto _ : state) {
        const QString path = shoot->files[next++ % shoot->files.size()];
        const auto mine = [&] {
            if (!BenchPeer::run(exportOne, {path, dir.path()}))
                state.SkipWithError("korvelo-export-one failed");
        };
        const auto peer = [&] {
            if (!BenchPeer::run(QStringLiteral("vipsthumbnail"),
                                {path, QStringLiteral("--size"), QStringLiteral("2048"), QStringLiteral("-o"),
                                 dir.filePath(QStringLiteral("peer.jpg[Q=92]"))}))
                state.SkipWithError("vipsthumbnail failed (Debian's libvips-tools)");
        };
        const bool peerFirst = next % 2 == 0;
        const Cost first = peerFirst ? coldCostOf(path, peer) : coldCostOf(path, mine);
        const Cost second = peerFirst ? coldCostOf(path, mine) : coldCostOf(path, peer);
        const Cost mineNow = peerFirst ? second : first;
        const Cost peerNow = peerFirst ? first : second;
        ours.cpu += mineNow.cpu;
        ours.wall += mineNow.wall;
        theirs.cpu += peerNow.cpu;
        theirs.wall += peerNow.wall;
        state.SetIterationTime(mineNow.wall);
        for (const QString &made : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(made));
    }
    state.counters["ours_cpu_ms"] = ours.cpu * 1000 / double(state.iterations());
    state.counters["vs_vips_cpu"] = theirs.cpu / ours.cpu;
    state.counters["vs_vips_wall"] = theirs.wall / ours.wall;
}
// Twenty distinct photos: the turns even out a loaded machine better than a few.
BENCHMARK(BM_ExportFrom24MegapixelJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
