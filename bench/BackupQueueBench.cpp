#include "bench/BenchApplication.h"
#include "KorveloCore/Ingest/Backup/BackupJournal.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The queue posts its notifications through the main thread's event loop.
static BackupJob photoJob(int index, const QString &drive)
{
    const QString name = QStringLiteral("IMG_%1.CR3").arg(index, 6, 10, QLatin1Char('0'));
    return BackupJob(QStringLiteral("/home/me/Pictures/Wedding/") + name, drive + QStringLiteral("/Wedding/") + name,
                     QString(64, QLatin1Char('a' + index % 6)), QStringLiteral("RUN|1"), 25'000'000);
}

// An ingest adding one job per verified file while the backup drive is unplugged: every
// add journals (flushed) and runs a scheduling pass. The journal lies on tmpfs so the
// figure shows the queue's own work, which must stay constant per job however many are
// pending (the complexity fit should read O(N) for N adds).
static void BM_BackupAddOneByOne(benchmark::State &state)
{
    BenchApplication::ensure();
    const int count = int(state.range(0));
    QList<BackupJob> jobs;
    for (int i = 0; i < count; ++i)
        jobs.append(photoJob(i, QStringLiteral("/mnt/kv-bench-unplugged")));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(QStringLiteral("/dev/shm/korvelo-bench-XXXXXX"));
        std::shared_ptr<BackupQueue> queue = BackupQueue::create(dir.filePath(QStringLiteral("Pending backups.txt")));
        state.ResumeTiming();
        for (const BackupJob &job : std::as_const(jobs))
            queue->add({job});
        state.PauseTiming();
        queue.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BackupAddOneByOne)->Arg(1'000)->Arg(10'000)->Arg(30'000)->Complexity()->Unit(benchmark::kMillisecond);

// Start-up with a long journal: replay and compaction (written and flushed) of 100,000
// lines, 90,000 additions and 10,000 removals, on the system disk. Must stay under 1 s.
static void BM_BackupReplayJournal(benchmark::State &state)
{
    BenchApplication::ensure();
    QTemporaryDir dir(QStringLiteral("korvelo-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("Pending backups.txt"));
    QByteArray text;
    for (int i = 0; i < 90'000; ++i) {
        const BackupJob job = photoJob(i, QStringLiteral("/media/me/Backup"));
        text += BackupJournal::addedLine(job) + '\n';
        if (i % 9 == 0)
            text += BackupJournal::removedLine(job.id) + '\n';
    }
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        state.ResumeTiming();
        std::shared_ptr<BackupQueue> queue = BackupQueue::create(path);
        state.PauseTiming();
        queue.reset();  // letting go of 80,000 jobs is not part of the start
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackupReplayJournal)->Unit(benchmark::kMillisecond);
