#include "bench/BenchApplication.h"
#include "KorveloCore/Ingest/CardScanner.h"
#include "KorveloCore/Ingest/IngestLedger.h"
#include "KorveloCore/Ingest/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtEndian>
#include <benchmark/benchmark.h>


// Ingest targets: planning a 10,000-file card whose capture facts are read (< 200 ms);
// scanning such a card with capture facts (within 2x of reading each file's first
// 256 KiB); an ingest run's throughput (within 10% of bare verified copies of the same
// files).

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

// Throughput: 40 files of 5 MB copied by bare verified copies, then by a run.
constexpr int runFiles = 40;
constexpr int runFileSize = 5'000'000;

void writeRunCard(const QString &folder)
{
    QDir().mkpath(folder);
    QByteArray bytes(runFileSize, Qt::Uninitialized);
    for (int i = 0; i < runFiles; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile file(folder + QStringLiteral("/IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
}

void BM_BareVerifiedCopies(benchmark::State &state)
{
    QTemporaryDir temp;
    writeRunCard(temp.filePath("card"));
    int round = 0;
    for (auto _ : state) {
        const QString target = temp.filePath(QStringLiteral("out%1").arg(++round));
        QDir().mkpath(target);
        for (const QFileInfo &info : QDir(temp.filePath("card")).entryInfoList(QDir::Files))
            VerifiedCopy::copy(info.filePath(), {target + QLatin1Char('/') + info.fileName()});
    }
    state.SetBytesProcessed(state.iterations() * runFiles * qint64(runFileSize));
}
BENCHMARK(BM_BareVerifiedCopies)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The run reports to the main thread's event loop, which needs an application object.
void BM_IngestRunThroughput(benchmark::State &state)
{
    BenchApplication::ensure();
    QTemporaryDir temp;
    writeRunCard(temp.filePath("card"));
    const auto ledger = std::make_shared<IngestLedger>(temp.filePath("ledger.txt"));
    int round = 0;
    for (auto _ : state) {
        IngestSettings settings(temp.filePath(QStringLiteral("out%1").arg(++round)), std::nullopt, QString(),
                                RenameTemplate(), QStringLiteral("Bench"));
        settings.incremental = false;
        const auto plans = IngestPlanner::plan({temp.filePath("card")}, settings, *ledger);
        const auto run = IngestRun::create(plans, settings, ledger);
        bool finished = false;
        run->onFinished = [&](const std::optional<QString> &) { finished = true; };
        run->start();
        BenchApplication::waitUntil([&] { return finished; });
    }
    state.SetBytesProcessed(state.iterations() * runFiles * qint64(runFileSize));
}
BENCHMARK(BM_IngestRunThroughput)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
