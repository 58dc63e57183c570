#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"

#include "bench/BenchCameraShoot.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double coldRun(const QStringList &files, const std::function<void(const QString &)> &each)
{
    for (const QString &file : files)
        BenchDisk::dropCache(file);
    const auto start = Clock::now();
    for (const QString &file : files)
        each(file);
    return secondsSince(start);
}

} // namespace

// Trim Data After End of JPEGs and Embed ICC Profile into JPEGs over 100 distinct camera
// JPEGs of 24 megapixels (about 8 MB, the camera's preview after the picture's end, no
// colour profile), each file kept once under the backup root before its first rewrite,
// from a cold cache; against copying every file once with cp (and syncing). The promise
// is within 3 times the copy for each. About 2.5 GB of disk: the photos, their safety
// copies and the peer's copies, removed as soon as they are timed.
static void BM_TrimAndEmbedICCOfJpegs(benchmark::State &state)
{
    constexpr int photos = 100;
    const std::optional<BenchCameraShoot::Shoot> camera = BenchCameraShoot::fiveHundredWhole(state);
    if (!camera)
        return;
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString shoot = dir.filePath(QStringLiteral("Shoot"));
    const QString copies = dir.filePath(QStringLiteral("Copies"));
    const QString backups = dir.filePath(QStringLiteral("Sidecar backups"));
    QDir().mkpath(shoot);
    QDir().mkpath(copies);
    QStringList files;
    for (const QString &photo : camera->files.first(photos)) {
        files.append(QDir(shoot).filePath(QFileInfo(photo).fileName()));
        QFile::copy(photo, files.last());
    }
    state.counters["file_KB"] = double(QFileInfo(files.first()).size()) / 1e3;

    double trim = 0;
    double icc = 0;
    double peer = 0;
    for (auto _ : state) {
        trim += coldRun(files, [&](const QString &file) { Tools::trimJPEG(file, backups); });
        icc += coldRun(files, [&](const QString &file) { Tools::embedSRGB(file, backups); });
        peer += BenchPeer::coldCopySeconds(files, copies);
    }
    state.counters["trim_s"] = trim / double(state.iterations());
    state.counters["icc_s"] = icc / double(state.iterations());
    state.counters["cp_s"] = peer / double(state.iterations());
    state.counters["trim_ratio_vs_cp"] = trim / peer;
    state.counters["icc_ratio_vs_cp"] = icc / peer;
}
BENCHMARK(BM_TrimAndEmbedICCOfJpegs)->Unit(benchmark::kSecond)->Iterations(1);
