#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "Platform/Threads/OperationQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>


// Ingest targets: planning a 10,000-file card whose capture facts are read (< 200 ms);
// scanning such a card with capture facts (within 2x of reading each file's first
// 256 KiB); an ingest run's throughput to a primary and a backup destination (within 10%
// of bare verified copies of the same files to the same two).

namespace {

constexpr int cardFiles = 10'000;

// A JPEG holding only an Exif segment with a camera model and an original date, padded
// to `size` bytes of scan data: what a capture-facts reader has to get through.
QByteArray exifJpeg(int index, int size)
{
    auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v >> 8)).append(char(v & 0xff)); };
    auto u32 = [&](QByteArray &b, quint32 v) { u16(b, quint16(v >> 16)); u16(b, quint16(v)); };
    const QByteArray model("Canon EOS R5", 13);
    const QByteArray date = QStringLiteral("2024:06:15 12:%1:%2")
                                .arg(index / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(index % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1() + '\0';
    QByteArray tiff("MM\0\x2a", 4);
    u32(tiff, 8);
    // IFD0 at 8: Model, ExifIFD pointer. Data after the IFD.
    const quint32 ifd0Size = 2 + 2 * 12 + 4, modelAt = 8 + ifd0Size, exifAt = modelAt + 14;
    const quint32 exifSize = 2 + 12 + 4, dateAt = exifAt + exifSize;
    u16(tiff, 2);
    u16(tiff, 0x0110); u16(tiff, 2); u32(tiff, quint32(model.size())); u32(tiff, modelAt);
    u16(tiff, 0x8769); u16(tiff, 4); u32(tiff, 1); u32(tiff, exifAt);
    u32(tiff, 0);
    tiff.append(model).append('\0');
    u16(tiff, 1);
    u16(tiff, 0x9003); u16(tiff, 2); u32(tiff, quint32(date.size())); u32(tiff, dateAt);
    u32(tiff, 0);
    tiff.append(date);

    QByteArray jpeg("\xff\xd8\xff\xe1", 4);
    u16(jpeg, quint16(2 + 6 + tiff.size()));
    jpeg.append("Exif\0\0", 6).append(tiff);
    jpeg.append(QByteArray(std::max<qsizetype>(0, size - jpeg.size() - 2), '\x55'));
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

class BenchCard
{
public:
    explicit BenchCard(int files, int size)
    {
        for (int i = 0; i < files; ++i) {
            const QString folder = m_dir.filePath(QStringLiteral("DCIM/%1CANON").arg(100 + i / 1000));
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(exifJpeg(i, size));
        }
    }
    QString path() const { return m_dir.path(); }
    QTemporaryDir m_dir;
};

QList<SourceFile> scannedCard()
{
    QList<SourceFile> files;
    for (int i = 0; i < cardFiles; ++i) {
        SourceFile file;
        file.url = QStringLiteral("/card/DCIM/%1CANON/IMG_%2.%3")
                       .arg(100 + i / 2000)
                       .arg(i / 2, 4, 10, QLatin1Char('0'))
                       .arg(i % 2 ? QStringLiteral("JPG") : QStringLiteral("CR3"));
        file.size = 25'000'000;
        file.modified = QDateTime(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc()).addSecs(i / 2);
        file.captureDate = file.modified;
        file.camera = QStringLiteral("Canon EOS R5");
        file.serial = QStringLiteral("012345678");
        files.append(file);
    }
    return files;
}

void BM_PlanScannedCard(benchmark::State &state)
{
    QTemporaryDir temp;
    IngestSettings settings(temp.filePath("Photos"), temp.filePath("Backup"), QStringLiteral("Job"),
                            RenameTemplate(QStringLiteral("{date}-{seq:4}")), QStringLiteral("Job"));
    const IngestLedger ledger(temp.filePath("ledger.txt"));
    const QList<QList<SourceFile>> scanned{scannedCard()};
    for (auto _ : state)
        benchmark::DoNotOptimize(IngestPlanner::plan({QStringLiteral("/card")}, scanned, settings, ledger));
}
BENCHMARK(BM_PlanScannedCard)->Unit(benchmark::kMillisecond);

// The yardstick: each file's first 256 KiB read once.
void BM_ReadFirst256K(benchmark::State &state)
{
    const BenchCard card(cardFiles, 300'000);
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (auto _ : state) {
        for (int folder = 100; folder < 110; ++folder) {
            const QString path = card.path() + QStringLiteral("/DCIM/%1CANON").arg(folder);
            for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files)) {
                QFile f(info.filePath());
                if (f.open(QIODevice::ReadOnly))
                    benchmark::DoNotOptimize(f.read(buffer.data(), buffer.size()));
            }
        }
    }
}
BENCHMARK(BM_ReadFirst256K)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScanCardWithCaptureFacts(benchmark::State &state)
{
    const BenchCard card(cardFiles, 300'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(CardScanner::scan(card.path(), IngestSettings::LockFilter::both));
}
BENCHMARK(BM_ScanCardWithCaptureFacts)->Unit(benchmark::kMillisecond)->Iterations(3);

// Throughput: 40 files of 5 MB copied to a primary and a backup folder three ways, their
// order turning from round to round: by a run, timed from the moment it is asked for
// (planning, which reads the card, included); by bare verified copies with as many files
// in flight as a run; and by `rsync --fsync` to each folder in turn, as a careful user
// would. Before each the card's pages are dropped, so all read it from the disk, as from
// a card. The iteration time is the run's; `run/bare` and `run/rsync` are the other
// ways' wall time over the run's in the same rounds (the promises: at least 0.9 and 0.9).
// KV_BENCH_DIR picks the disk, as for the verified copy benchmarks.
constexpr int runFiles = 40;
constexpr int runFileSize = 5'000'000;

class RunCard
{
public:
    RunCard()
        : m_dir(BenchDisk::folderTemplate())
    {
        QDir().mkpath(folder());
        QByteArray bytes(runFileSize, Qt::Uninitialized);
        for (int i = 0; i < runFiles; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            QFile file(folder() + QStringLiteral("/IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
    }
    QString folder() const { return m_dir.filePath(QStringLiteral("card")); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QFileInfoList files() const { return QDir(folder()).entryInfoList(QDir::Files); }
    void dropCaches() const
    {
        for (const QFileInfo &file : files())
            BenchDisk::dropCache(file.filePath());
    }

private:
    QTemporaryDir m_dir;
};

struct Destinations
{
    QString primary;
    QString backup;
    void remove() const
    {
        QDir(primary).removeRecursively();
        QDir(backup).removeRecursively();
    }
};

void bareVerifiedCopies(const RunCard &card, const Destinations &to)
{
    QDir().mkpath(to.primary);
    QDir().mkpath(to.backup);
    OperationQueue queue(QStringLiteral("Bare verified copies"), IngestRun::filesInFlight);
    for (const QFileInfo &file : card.files()) {
        queue.add([&to, path = file.filePath(), name = file.fileName()] {
            VerifiedCopy::copy(path, {to.primary + QLatin1Char('/') + name, to.backup + QLatin1Char('/') + name});
        });
    }
    queue.waitUntilIdle();
}

bool rsyncToBoth(const RunCard &card, const Destinations &to)
{
    for (const QString &destination : {to.primary, to.backup}) {
        if (!BenchPeer::run(QStringLiteral("rsync"), {QStringLiteral("-a"), QStringLiteral("--fsync"),
                                                      card.folder() + QLatin1Char('/'), destination}))
            return false;
    }
    return true;
}

// The run reports to the main thread's event loop, which needs an application object.
void plannedRun(const RunCard &card, const Destinations &to, const std::shared_ptr<IngestLedger> &ledger)
{
    IngestSettings settings(to.primary, to.backup, QString(), RenameTemplate(), QStringLiteral("Bench"));
    settings.incremental = false;
    const auto plans = IngestPlanner::plan({card.folder()}, settings, *ledger);
    const auto run = IngestRun::create(plans, settings, ledger);
    bool finished = false;
    run->onFinished = [&](const std::optional<QString> &) { finished = true; };
    run->start();
    BenchApplication::waitUntil([&] { return finished; });
}

void BM_IngestRunVsBareCopies(benchmark::State &state)
{
    BenchApplication::ensure();
    const RunCard card;
    const auto ledger = std::make_shared<IngestLedger>(card.filePath(QStringLiteral("ledger.txt")));
    const std::array<std::function<bool(const Destinations &)>, 3> ways{
        [&](const Destinations &to) { plannedRun(card, to, ledger); return true; },
        [&](const Destinations &to) { bareVerifiedCopies(card, to); return true; },
        [&](const Destinations &to) { return rsyncToBoth(card, to); },
    };
    const auto destinations = [&](std::size_t way) {
        return Destinations{card.filePath(QStringLiteral("way%1").arg(way)),
                            card.filePath(QStringLiteral("way%1-backup").arg(way))};
    };
    std::array<double, 3> seconds{};
    int round = 0;
    for (auto _ : state) {
        const double before = seconds[0];
        if (!BenchTiming::timeInTurn(
                round++, seconds, [&](std::size_t) { card.dropCaches(); },
                [&](std::size_t way) { return ways[way](destinations(way)); },
                [&](std::size_t way) { destinations(way).remove(); })) {
            state.SkipWithError("rsync failed; is it installed?");
            return;
        }
        state.SetIterationTime(seconds[0] - before);
    }
    const double bytes = double(state.iterations()) * runFiles * runFileSize;
    state.SetBytesProcessed(qint64(bytes));
    state.counters["bare_MBps"] = bytes / seconds[1] / 1e6;
    state.counters["rsync_MBps"] = bytes / seconds[2] / 1e6;
    state.counters["run/bare"] = seconds[1] / seconds[0];
    state.counters["run/rsync"] = seconds[2] / seconds[0];
}
BENCHMARK(BM_IngestRunVsBareCopies)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

} // namespace
