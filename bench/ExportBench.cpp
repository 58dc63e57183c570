#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchPhotos.h"
#include "bench/BenchWidgets.h"

#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Photos/Photo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <sys/resource.h>

// A 24-megapixel camera JPEG exported as a sharpened, watermarked 2048-pixel JPEG
// (render and encode, as an export or an e-mail makes it), with the file's pages dropped
// from the cache before every run, ours and the peer's in alternating order. The peer is
// libvips's vipsthumbnail making a 2048-pixel JPEG at the same quality from the same file:
// less work than ours (no sharpening, no watermark, no colour conversion, no metadata), so
// its ratio is a floor to approach. The iteration time is ours; the counters are the
// peer's time over ours, in CPU time of the process tree and in wall time (1: as fast as
// the peer). The goal is under 400 ms of CPU time for ours.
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

ExportSettings emailSettings()
{
    ExportSettings settings;
    settings.scaling = ExportSettings::Scaling::Fit;
    settings.fitBox = 2048;
    settings.sharpening = ExportSettings::Sharpening{};
    settings.watermark = Watermark{};
    settings.watermark->text = QStringLiteral("© Studio Example 2026");
    return settings;
}

} // namespace

static void BM_ExportFrom24MegapixelJpeg(benchmark::State &state)
{
    // The watermark's text is laid out with the desktop's fonts.
    BenchWidgets::application();
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString path = BenchPhotos::cameraJpeg(dir.path());
    if (path.isEmpty()) {
        state.SkipWithError("could not make the file: it needs mate-backgrounds");
        return;
    }
    const QString peerOutput = QDir(dir.path()).filePath(QStringLiteral("peer.jpg"));
    const Photo photo(path);
    const ExportSettings settings = emailSettings();
    Cost ours;
    Cost theirs;
    bool peerFirst = false;
    for (auto _ : state) {
        const auto mine = [&] {
            const QImage picture = Exporter::render(photo, settings, std::nullopt);
            benchmark::DoNotOptimize(Exporter::encode(picture, photo, settings, {}).size());
        };
        const auto peer = [&] {
            QFile::remove(peerOutput);
            if (!BenchPeer::run(QStringLiteral("vipsthumbnail"),
                                {path, QStringLiteral("--size"), QStringLiteral("2048"), QStringLiteral("-o"),
                                 peerOutput + QStringLiteral("[Q=92]")}))
                state.SkipWithError("vipsthumbnail failed (Debian's libvips-tools)");
        };
        const Cost first = peerFirst ? coldCostOf(path, peer) : coldCostOf(path, mine);
        const Cost second = peerFirst ? coldCostOf(path, mine) : coldCostOf(path, peer);
        const Cost mineNow = peerFirst ? second : first;
        ours.cpu += mineNow.cpu;
        ours.wall += mineNow.wall;
        theirs.cpu += (peerFirst ? first : second).cpu;
        theirs.wall += (peerFirst ? first : second).wall;
        state.SetIterationTime(mineNow.wall);
        peerFirst = !peerFirst;
    }
    state.counters["ours_cpu_ms"] = ours.cpu * 1000 / double(state.iterations());
    state.counters["vs_vips_cpu"] = theirs.cpu / ours.cpu;
    state.counters["vs_vips_wall"] = theirs.wall / ours.wall;
}
BENCHMARK(BM_ExportFrom24MegapixelJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
