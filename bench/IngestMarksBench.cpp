#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Ingest/SidecarMarks.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

// Ingest target: 1,000 RAW files that all carry camera stars and the camera's lock ingest
// within 15% of the same files without (`marked/plain` at most 1.15): reading the stars,
// writing each sidecar and checking it stay small beside copying and verifying the file.
// The files are 2 MB, the small end of camera RAW files (most are 20 MB and more), so the
// fixed cost per file weighs as much as it ever does; one card serves both runs, its stars
// written in before each, to keep the disk space down to two gigabytes and a copy.

namespace {

constexpr int rawFiles = 1'000;
constexpr int rawSize = 2 * 1024 * 1024;
// Where the Rating tag keeps its value: after the header (8), the entry count (2), the
// tag, type and count (8).
constexpr qint64 ratingAt = 18;

// A RAW file in structure only: a TIFF header and one directory holding the Rating tag
// (18246) where cameras that rate in the camera put it, then picture bytes.
QByteArray ratedRaw(quint16 stars)
{
    QByteArray bytes("II\x2a\0", 4);
    const auto u16 = [&](quint16 v) { bytes.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) { u16(quint16(v)); u16(quint16(v >> 16)); };
    u32(8);
    u16(1);
    u16(18246);
    u16(3); // SHORT
    u32(1);
    u32(stars);
    u32(0);
    QByteArray picture(rawSize - bytes.size(), Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
    return bytes + picture;
}

class RawCard
{
public:
    RawCard()
        : m_dir(BenchDisk::folderTemplate())
    {
        QDir().mkpath(folder());
        for (int i = 0; i < rawFiles; ++i) {
            QFile file(folder() + QStringLiteral("/DSC_%1.NEF").arg(i, 4, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(ratedRaw(0));
        }
    }
    void setStars(quint16 stars) const
    {
        const char value[2] = {char(stars & 0xff), char(stars >> 8)};
        for (const QFileInfo &info : QDir(folder()).entryInfoList(QDir::Files)) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadWrite) && file.seek(ratingAt))
                file.write(value, 2);
        }
    }
    QString folder() const { return m_dir.filePath(QStringLiteral("DCIM/100NCZ_9")); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    void dropCaches() const
    {
        for (const QFileInfo &file : QDir(folder()).entryInfoList(QDir::Files))
            BenchDisk::dropCache(file.filePath());
    }

private:
    QTemporaryDir m_dir;
};

// One ingest of the card into `primary`, the sidecar marks written as the copies are
// verified; with `locked` every file counts as locked in the camera.
double timedIngest(const RawCard &card, const QString &primary, bool locked)
{
    card.setStars(locked ? 4 : 0);
    IngestSettings settings(primary, std::nullopt, QString(), RenameTemplate(), QStringLiteral("Bench"));
    settings.incremental = false;
    const auto ledger = std::make_shared<IngestLedger>(card.filePath(QStringLiteral("ledger.txt")));
    QList<SourcePlan> plans = IngestPlanner::plan({card.folder()}, settings, *ledger);
    for (SourcePlan &plan : plans)
        for (PlannedCopy &copy : plan.copies)
            copy.source.locked = locked;
    card.dropCaches();
    return BenchTiming::secondsOf([&] {
        const auto marks = std::make_shared<SidecarMarks>(SidecarMarks::Run{{}, {}, primary, std::nullopt, nullptr, ledger});
        const auto run = IngestRun::create(plans, settings, ledger);
        bool finished = false;
        run->onVerifiedCopies = [marks](const PlannedCopy &copy, const QStringList &targets) { marks->mark(copy, targets); };
        run->onFinished = [&](const std::optional<QString> &) { finished = true; };
        run->start();
        BenchApplication::waitUntil([&] { return finished; });
    });
}

void BM_IngestWithStarsAndLocksVsWithout(benchmark::State &state)
{
    BenchApplication::ensure();
    const RawCard card;
    double plainSeconds = 0;
    double markedSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString plainTo = card.filePath(QStringLiteral("plain%1").arg(round));
        const QString markedTo = card.filePath(QStringLiteral("marked%1").arg(round));
        // Alternating the order, so neither always meets a warmer disk.
        double seconds = 0;
        if (round % 2) {
            plainSeconds += timedIngest(card, plainTo, false);
            seconds = timedIngest(card, markedTo, true);
        } else {
            seconds = timedIngest(card, markedTo, true);
            plainSeconds += timedIngest(card, plainTo, false);
        }
        markedSeconds += seconds;
        state.SetIterationTime(seconds);
        QDir(plainTo).removeRecursively();
        QDir(markedTo).removeRecursively();
        QFile::remove(card.filePath(QStringLiteral("ledger.txt")));
    }
    state.counters["marked/plain"] = markedSeconds / plainSeconds;
}
BENCHMARK(BM_IngestWithStarsAndLocksVsWithout)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

} // namespace
