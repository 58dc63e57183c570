#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/PhotoTools/RawTimes.h"
#include "KorveloCore/PhotoTools/Tools_EmbeddedExif.h"
#include "Platform/OperationQueue.h"

#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A 24-megapixel camera JPEG of about 10 MB: a gradient with fine noise, which compresses
// as a detailed photo does.
void writeCameraJpeg(const QString &path)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 noise = random.bounded(48);
            line[x] = qRgb(int(x * 200 / 6000 + noise), int(y * 200 / 4000 + noise), int(120 + noise));
        }
    }
    image.save(path, "JPG", 90);
}

QByteArray readSample(const QString &name)
{
    QFile file(QStringLiteral(KORVELO_CAMERA_SAMPLES "/") + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The GPX of a day's walk: one point a second.
QByteArray longTrack(int points)
{
    QByteArray gpx = "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"bench\"><trk><trkseg>";
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc());
    for (int i = 0; i < points; ++i) {
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>%3</ele><time>%4</time></trkpt>")
                   .arg(52.5 + i * 1e-6, 0, 'f', 7)
                   .arg(13.4 + i * 1e-6, 0, 'f', 7)
                   .arg(34 + i % 10)
                   .arg(start.addSecs(i).toString(Qt::ISODate))
                   .toUtf8();
    }
    return gpx + "</trkseg></trk></gpx>";
}

} // namespace

// Setting the capture date of a shoot's JPEGs, each kept once under the backup root first,
// from a cold cache; against copying each file once with cp (and syncing). The promise is
// within 3 times the copy. 40 files keep the run under 2 GB of disk (photos, their safety
// copies and the peer's copies).
static void BM_CaptureDateOfCameraJpegs(benchmark::State &state)
{
    constexpr int photos = 40;
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString shoot = dir.filePath(QStringLiteral("Shoot"));
    const QString copies = dir.filePath(QStringLiteral("Copies"));
    QDir().mkpath(shoot);
    QDir().mkpath(copies);
    const QString first = QDir(shoot).filePath(QStringLiteral("IMG_0000.JPG"));
    writeCameraJpeg(first);
    QStringList files{first};
    for (int i = 1; i < photos; ++i) {
        files.append(QDir(shoot).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
        QFile::copy(first, files.last());
    }
    state.counters["file_MB"] = double(QFile(first).size()) / 1e6;

    double ours = 0;
    double peer = 0;
    int round = 0;
    for (auto _ : state) {
        for (const QString &file : files)
            BenchDisk::dropCache(file);
        const auto start = Clock::now();
        for (const QString &file : files)
            Tools::setCaptureDate(Photo(file), QDateTime(QDate(2024, 5, 1), QTime(12, round++ % 60, 0, 520)), dir.filePath(QStringLiteral("Safety")));
        ours += secondsSince(start);

        peer += BenchPeer::coldCopySeconds(files, copies);
    }
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["cp_s"] = peer / double(state.iterations());
    state.counters["ratio_vs_cp"] = ours / peer;
}
BENCHMARK(BM_CaptureDateOfCameraJpegs)->Unit(benchmark::kSecond)->Iterations(1);

// Reading a 100,000-point GPX track; the promise is under 1 s.
static void BM_ReadLongGpx(benchmark::State &state)
{
    const QByteArray gpx = longTrack(100000);
    state.counters["gpx_MB"] = double(gpx.size()) / 1e6;
    std::size_t points = 0;
    for (auto _ : state)
        points = Tools::parseGPX(gpx).size();
    state.counters["points"] = double(points);
}
BENCHMARK(BM_ReadLongGpx)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writing capture times into a shoot's RAWs, four at a time, each read back past the page
// cache; against reading every file twice past the page cache with cat. The promise is
// within 2 times the reads. 60 RAWs of 25 MB keep the run under 2 GB of disk.
static void BM_WriteTimesIntoRaws(benchmark::State &state)
{
    constexpr int raws = 60;
    constexpr qint64 rawSize = 25 << 20;
    QTemporaryDir dir(BenchDisk::folderTemplate());
    QByteArray raw = readSample(QStringLiteral("CanonRaw.cr2"));
    raw.append(QByteArray(rawSize - raw.size(), '\x5A')); // the sensor data a real RAW carries
    QStringList files;
    for (int i = 0; i < raws; ++i) {
        files.append(dir.filePath(QStringLiteral("IMG_%1.CR2").arg(i, 4, 10, QLatin1Char('0'))));
        QFile file(files.last());
        file.open(QIODevice::WriteOnly);
        file.write(raw);
    }
    double ours = 0;
    double peer = 0;
    int round = 0;
    for (auto _ : state) {
        for (const QString &file : files)
            BenchDisk::dropCache(file);
        const QString date = QStringLiteral("2024:05:01 10:%1:00").arg(round++ % 60, 2, 10, QLatin1Char('0'));
        RawTimes::Run run(RawTimes::Run::Mode::write, QDateTime::currentDateTimeUtc());
        const auto start = Clock::now();
        {
            OperationQueue queue(QStringLiteral("bench RAW times"), 4);
            for (const QString &file : files)
                queue.add([&run, file, date] { run.perform(RawTimes::Job{file, RawTimes::places(file), date, QStringLiteral("52"), std::nullopt}); });
            queue.waitUntilIdle();
        }
        ours += secondsSince(start);
        if (!run.failures().isEmpty())
            state.SkipWithError(qPrintable(run.failures().first()));

        const auto readStart = Clock::now();
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString &file : files)
                BenchDisk::dropCache(file);
            BenchPeer::run(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), QStringLiteral("cat \"$@\" > /dev/null"), QStringLiteral("sh")} + files);
        }
        peer += secondsSince(readStart);
    }
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["two_reads_s"] = peer / double(state.iterations());
    state.counters["ratio_vs_two_reads"] = ours / peer;
}
BENCHMARK(BM_WriteTimesIntoRaws)->Unit(benchmark::kSecond)->Iterations(1);
