#include "bench/BenchDisk.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The speed promise of ingest: a verified copy (flush, read back past the cache, compare)
// against what a careful user would do by hand — cp, sync, then sha256sum of the copies
// with their pages dropped — on the same disk in the same run.
//
// KV_BENCH_DIR picks the disk (default: /var/tmp, a disk where /tmp may be memory); KV_BENCH_BYTES the amount
// (default 200 MB; 2000000000 for the full 2 GB run). Files are 25 MB, like large RAWs.

namespace {

constexpr qint64 fileSize = 25'000'000;

qint64 benchBytes()
{
    bool ok = false;
    const qint64 bytes = qEnvironmentVariable("KV_BENCH_BYTES").toLongLong(&ok);
    return ok && bytes > 0 ? bytes : 200'000'000;
}

// The card: files of random bytes, out of the cache before every round so each method
// reads them from the disk.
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
            const QString path = m_dir.filePath(QStringLiteral("card/IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0')));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            file.close();
            m_files.append(path);
        }
    }

    const QStringList &files() const { return m_files; }
    qint64 bytes() const { return fileSize * m_files.size(); }
    QString freshTargetFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("copy-%1").arg(++m_round));
        QDir().mkpath(folder);
        return folder;
    }
    void dropCaches() const
    {
        for (const QString &file : m_files)
            BenchDisk::dropCache(file);
    }
    void remove(const QString &folder) const { QDir(folder).removeRecursively(); }

private:
    QTemporaryDir m_dir;
    QStringList m_files;
    int m_round = 0;
};

Card &card()
{
    static Card shared;
    return shared;
}

void run(const QString &program, const QStringList &arguments, benchmark::State &state)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        state.SkipWithError(qPrintable(program + QStringLiteral(" failed")));
}

} // namespace

static void BM_VerifiedCopy25MBFiles(benchmark::State &state)
{
    Card &source = card();
    for (auto _ : state) {
        state.PauseTiming();
        source.dropCaches();
        const QString folder = source.freshTargetFolder();
        state.ResumeTiming();
        for (const QString &file : source.files())
            VerifiedCopy::copy(file, {folder + QLatin1Char('/') + QFileInfo(file).fileName()});
        state.PauseTiming();
        source.remove(folder);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * source.bytes());
}
BENCHMARK(BM_VerifiedCopy25MBFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

static void BM_CpSyncSha256sum25MBFiles(benchmark::State &state)
{
    Card &source = card();
    for (auto _ : state) {
        state.PauseTiming();
        source.dropCaches();
        const QString folder = source.freshTargetFolder();
        state.ResumeTiming();
        run(QStringLiteral("cp"), source.files() + QStringList{folder}, state);
        run(QStringLiteral("sync"), {}, state);
        QStringList copies;
        for (const QString &file : source.files()) {
            copies.append(folder + QLatin1Char('/') + QFileInfo(file).fileName());
            BenchDisk::dropCache(copies.last());
        }
        run(QStringLiteral("sha256sum"), copies, state);
        state.PauseTiming();
        source.remove(folder);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * source.bytes());
}
BENCHMARK(BM_CpSyncSha256sum25MBFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
