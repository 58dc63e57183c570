#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <functional>

// The speed promise of the verified copy, against two peers on the same disk in the same
// rounds, each method starting from a card whose pages were dropped:
// - the same work by hand: cp, `sync -f` of the destination's file system, then sha256sum
//   of the card's files and of the copies with the copies' pages dropped (copy, flush,
//   read back, compare);
// - `rsync --fsync`, which flushes each copy but reads nothing back.
// `vs_same_work` and `vs_rsync` are the peer's wall time over ours (the promises: at least
// 1.0 and 0.9). The order of the methods turns from round to round.
//
// KV_BENCH_DIR picks the disk (default: /var/tmp, a disk where /tmp may be memory);
// KV_BENCH_BYTES the amount (default 2 GB, a full card; 200000000 makes a quick run).
// Files are 25 MB, like large RAWs.

namespace {

constexpr qint64 fileSize = 25'000'000;

qint64 benchBytes()
{
    bool ok = false;
    const qint64 bytes = qEnvironmentVariable("KV_BENCH_BYTES").toLongLong(&ok);
    return ok && bytes > 0 ? bytes : 2'000'000'000;
}

// The card: files of random bytes in a folder of their own.
class Card
{
public:
    Card()
        : m_dir(BenchDisk::folderTemplate())
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("card"));
        QByteArray bytes(fileSize, Qt::Uninitialized);
        const qint64 count = std::max<qint64>(1, benchBytes() / fileSize);
        for (qint64 i = 0; i < count; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            const QString path = folder() + QStringLiteral("/IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0'));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            file.close();
            m_files.append(path);
        }
    }

    QString folder() const { return m_dir.filePath(QStringLiteral("card")); }
    const QStringList &files() const { return m_files; }
    qint64 bytes() const { return fileSize * m_files.size(); }
    QString targetFolder(std::size_t method) const { return m_dir.filePath(QStringLiteral("copy-%1").arg(method)); }
    // An empty target folder for the method, and every file of the card out of the cache.
    void readyFor(std::size_t method) const
    {
        QDir().mkpath(targetFolder(method));
        for (const QString &file : m_files)
            BenchDisk::dropCache(file);
    }
    // The copies' names, in the card's order.
    QStringList copiesIn(const QString &folder) const
    {
        QStringList copies;
        for (const QString &file : m_files)
            copies.append(folder + QLatin1Char('/') + QFileInfo(file).fileName());
        return copies;
    }

private:
    QTemporaryDir m_dir;
    QStringList m_files;
};

Card &card()
{
    static Card shared;
    return shared;
}

// Each method copies the whole card into `folder` and returns false when it failed.
using Method = std::function<bool(const Card &, const QString &folder)>;

bool verifiedCopies(const Card &source, const QString &folder)
{
    const QStringList copies = source.copiesIn(folder);
    try {
        for (qsizetype i = 0; i < copies.size(); ++i)
            VerifiedCopy::copy(source.files().at(i), {copies.at(i)});
    } catch (const VerifiedCopy::Failure &) {
        return false;
    }
    return true;
}

// Both halves of sha256sum's output name the same digests in the same order when every
// copy matches its original.
bool sameDigests(const QByteArray &listing, qsizetype files)
{
    QList<QByteArray> digests;
    for (const QByteArray &line : listing.split('\n')) {
        if (!line.isEmpty())
            digests.append(line.left(64));
    }
    return digests.size() == 2 * files && digests.mid(0, files) == digests.mid(files);
}

bool copySyncAndCompare(const Card &source, const QString &folder)
{
    if (!BenchPeer::run(QStringLiteral("cp"), source.files() + QStringList{folder})
        || !BenchPeer::run(QStringLiteral("sync"), {QStringLiteral("-f"), folder}))
        return false;
    const QStringList copies = source.copiesIn(folder);
    for (const QString &copy : copies)
        BenchDisk::dropCache(copy);
    const std::optional<QByteArray> listing = BenchPeer::run(QStringLiteral("sha256sum"), source.files() + copies);
    return listing && sameDigests(*listing, source.files().size());
}

bool rsyncWithFsync(const Card &source, const QString &folder)
{
    return BenchPeer::run(QStringLiteral("rsync"),
                          {QStringLiteral("-a"), QStringLiteral("--fsync"), source.folder() + QLatin1Char('/'), folder})
        .has_value();
}

} // namespace

static void BM_VerifiedCopyVsPeers(benchmark::State &state)
{
    Card &source = card();
    const std::array<Method, 3> methods{verifiedCopies, copySyncAndCompare, rsyncWithFsync};
    std::array<double, 3> seconds{};
    int round = 0;
    for (auto _ : state) {
        const double before = seconds[0];
        if (!BenchTiming::timeInTurn(
                round++, seconds, [&](std::size_t method) { source.readyFor(method); },
                [&](std::size_t method) { return methods[method](source, source.targetFolder(method)); },
                [&](std::size_t method) { QDir(source.targetFolder(method)).removeRecursively(); })) {
            state.SkipWithError("a copy failed; are cp, sync, sha256sum and rsync installed?");
            return;
        }
        state.SetIterationTime(seconds[0] - before);
    }
    const double bytes = double(state.iterations()) * double(source.bytes());
    state.SetBytesProcessed(qint64(bytes));
    state.counters["same_work_MBps"] = bytes / seconds[1] / 1e6;
    state.counters["rsync_MBps"] = bytes / seconds[2] / 1e6;
    state.counters["vs_same_work"] = seconds[1] / seconds[0];
    state.counters["vs_rsync"] = seconds[2] / seconds[0];
}
BENCHMARK(BM_VerifiedCopyVsPeers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
