#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"

#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"

#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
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

// A JPEG of about 250 KB with no colour profile and a camera's second picture appended
// after its end: what Trim and Embed ICC each have work to do on.
QByteArray repairableJpeg()
{
    QImage image(960, 640, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 noise = random.bounded(40);
            line[x] = qRgb(int(x * 200 / 960 + noise), int(y * 200 / 640 + noise), int(120 + noise));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes + QByteArray(16 * 1024, '\x33');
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

// Trim Data After End of JPEGs and Embed ICC Profile into JPEGs over 1,000 JPEGs, each
// file kept once under the backup root before its first rewrite, from a cold cache;
// against copying every file once with cp (and syncing). The promise is within 3 times
// the copy for each. About 750 MB of disk: the photos, their safety copies and the
// peer's copies, removed as soon as they are timed.
static void BM_TrimAndEmbedICCOfJpegs(benchmark::State &state)
{
    constexpr int photos = 1000;
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString shoot = dir.filePath(QStringLiteral("Shoot"));
    const QString copies = dir.filePath(QStringLiteral("Copies"));
    const QString backups = dir.filePath(QStringLiteral("Sidecar backups"));
    QDir().mkpath(shoot);
    QDir().mkpath(copies);
    const QByteArray jpeg = repairableJpeg();
    QStringList files;
    for (int i = 0; i < photos; ++i) {
        files.append(QDir(shoot).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
        QFile file(files.last());
        file.open(QIODevice::WriteOnly);
        file.write(jpeg);
    }
    state.counters["file_KB"] = double(jpeg.size()) / 1e3;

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
