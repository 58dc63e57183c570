#include "Korvelo/IngestModel/Folders/FolderTree.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The folder preview is rebuilt on every replan. A destination that has seen years of
// jobs holds thousands of folders; a big ingest plans tens of thousands of copies. Target:
// 20,000 planned copies in 400 folders under a root of 3,000 existing folders, under
// 150 ms per build.

static void BM_FolderTreeOfABigDestination(benchmark::State &state)
{
    QTemporaryDir root;
    for (int job = 0; job < 3000; ++job)
        QDir().mkpath(root.path() + QStringLiteral("/2024-%1 Job").arg(job, 4, 10, QLatin1Char('0')));
    // 20 jobs of this ingest, each with 20 card folders of 50 copies; half the jobs exist.
    QStringList copies;
    for (int job = 0; job < 20; ++job) {
        const QString folder = QStringLiteral("2024-%1 Job").arg(job * 150, 4, 10, QLatin1Char('0'));
        for (int card = 1; card < 20; ++card)
            for (int copy = 0; copy < 50; ++copy)
                copies.append(folder + QStringLiteral("/Card %1/IMG_%2.CR3").arg(card).arg(copy));
        for (int copy = 0; copy < 50; ++copy)
            copies.append(QStringLiteral("New %1/Loose/IMG_%2.CR3").arg(job).arg(copy));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FolderTree::build(root.path(), copies, {QStringLiteral("New 3")}, 4));
    state.counters["copies"] = double(copies.size());
}
BENCHMARK(BM_FolderTreeOfABigDestination)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
