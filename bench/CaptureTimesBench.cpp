#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/PhotoTools/RawTimes.h"
#include "KorveloCore/PhotoTools/Tools_EmbeddedExif.h"
#include "Platform/Threads/OperationQueue.h"

#include "bench/BenchCameraShoot.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <array>

namespace {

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

// A RAW of `bytes`: the sample's header and, past it, noise of the photo's own, as a
// sensor's data is.
QByteArray rawOfItsOwn(const QByteArray &header, qsizetype bytes, quint32 photo)
{
    QByteArray raw = header;
    raw.resize(bytes, '\0');
    const qsizetype sensorAt = (header.size() + 3) / 4 * 4;
    QRandomGenerator(photo).fillRange(reinterpret_cast<quint32 *>(raw.data() + sensorAt), (bytes - sensorAt) / 4);
    return raw;
}

} // namespace

// Setting the capture date of a wedding's 1,000 camera JPEGs (24 MP, about 8 MB, each its own
// file), each kept once under the backup root first, from a cold cache; against copying each
// file once with cp (and syncing). The promise is within 3 times the copy. The date is
// written by rewriting the whole photo through a temporary, so every byte is read, kept and
// written as a user's photos are; the photos, their safety copies and cp's copies of a
// thousand would take 24 GB at once, so the thousand are done in four batches of 250
// copies of the shared shoot's photos, each batch made, measured (ours and cp in an order
// that turns from batch to batch) and removed in turn, and the times summed. Both are
// timed from this process: ours in it, cp as one process a batch.
static void BM_CaptureDateOfCameraJpegs(benchmark::State &state)
{
    constexpr int photos = 1000;
    constexpr int batch = 250;
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::fiveHundredWhole(state);
    if (!shoot)
        return;
    double ours = 0;
    double peer = 0;
    int turn = 0;
    for (auto _ : state) {
        for (int first = 0; first < photos; first += batch) {
            QTemporaryDir dir(BenchDisk::folderTemplate());
            const QStringList files = BenchCameraShoot::copies(shoot->files.mid(first % shoot->files.size(), batch),
                                                               dir.filePath(QStringLiteral("Shoot")));
            const QString copies = dir.filePath(QStringLiteral("Copies"));
            if (files.size() != batch || !QDir().mkpath(copies)) {
                state.SkipWithError("could not copy the shoot's photos");
                return;
            }
            const auto setDates = [&] {
                for (const QString &file : files)
                    BenchDisk::dropCache(file);
                return BenchTiming::secondsOf([&] {
                    for (int photo = 0; photo < files.size(); ++photo)
                        Tools::setCaptureDate(Photo(files[photo]), QDateTime(QDate(2024, 5, 1), QTime(12, photo % 60, 0, 520)),
                                              dir.filePath(QStringLiteral("Safety")));
                });
            };
            if (turn++ % 2 == 0) {
                ours += setDates();
                peer += BenchPeer::coldCopySeconds(files, copies);
            } else {
                peer += BenchPeer::coldCopySeconds(files, copies);
                ours += setDates();
            }
        }
    }
    state.counters["photos"] = photos;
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


// Writing capture times into a wedding's 200 RAWs of 25 MB, each its own file, four at a
// time, each read back past the page cache; against reading every file twice past the page
// cache with cat. The promise is within 2 times the reads. The two in an order that turns
// from round to round, both timed from this process: ours in it, cat as one process a read.
static void BM_WriteTimesIntoRaws(benchmark::State &state)
{
    constexpr int raws = 200;
    constexpr qsizetype rawSize = 25 << 20;
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QByteArray header = readSample(QStringLiteral("CanonRaw.cr2"));
    QStringList files;
    for (int i = 0; i < raws; ++i) {
        files.append(dir.filePath(QStringLiteral("IMG_%1.CR2").arg(i, 4, 10, QLatin1Char('0'))));
        QFile file(files.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(rawOfItsOwn(header, rawSize, quint32(i))) != rawSize) {
            state.SkipWithError("could not write the RAWs");
            return;
        }
    }
    const auto dropCaches = [&] {
        for (const QString &file : files)
            BenchDisk::dropCache(file);
    };
    const auto writeTimes = [&](int round) {
        const QString date = QStringLiteral("2024:05:01 10:%1:00").arg(round % 60, 2, 10, QLatin1Char('0'));
        RawTimes::Run run(RawTimes::Run::Mode::write, QDateTime::currentDateTimeUtc());
        {
            OperationQueue queue(QStringLiteral("bench RAW times"), 4);
            for (const QString &file : files)
                queue.add([&run, file, date] { run.perform(RawTimes::Job{file, RawTimes::places(file), date, QStringLiteral("52"), std::nullopt}); });
            queue.waitUntilIdle();
        }
        if (!run.failures().isEmpty())
            state.SkipWithError(qPrintable(run.failures().first()));
        return run.failures().isEmpty();
    };
    const auto readTwice = [&] {
        for (int pass = 0; pass < 2; ++pass) {
            dropCaches();
            if (!BenchPeer::run(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), QStringLiteral("cat \"$@\" > /dev/null"), QStringLiteral("sh")} + files))
                return false;
        }
        return true;
    };
    std::array<double, 2> seconds{};
    int round = 0;
    for (auto _ : state) {
        const int thisRound = round++;
        if (!BenchTiming::timeInTurn(
                thisRound, seconds, [&](std::size_t) { dropCaches(); },
                [&](std::size_t way) { return way == 0 ? writeTimes(thisRound) : readTwice(); }, [](std::size_t) {}))
            break;
    }
    state.counters["raws"] = raws;
    state.counters["ours_s"] = seconds[0] / double(state.iterations());
    state.counters["two_reads_s"] = seconds[1] / double(state.iterations());
    state.counters["ratio_vs_two_reads"] = seconds[0] / seconds[1];
}
BENCHMARK(BM_WriteTimesIntoRaws)->Unit(benchmark::kSecond)->Iterations(2);
