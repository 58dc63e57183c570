#include "Korvelo/BackupActivity/BackupActivity.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// One "jobs added" notice of a large ingest reaching the backup feed on the main thread.
// The promise: 10,000 jobs with 200 known projects under 100 ms, each target folder
// described once rather than each job tried against every project.
namespace {

constexpr int projectCount = 200;
constexpr int jobCount = 10000;

// 200 listed projects, each backed up into its own folder; the ingest fills the last.
QString listProjects(const QTemporaryDir &root)
{
    QString backup;
    for (int number = 0; number < projectCount; ++number) {
        Project project;
        project.name = QStringLiteral("Event %1").arg(number);
        project.firstDay = QDateTime::currentDateTimeUtc().addDays(-number);
        project.days = 3;
        project.rawsAndFinals = true;
        project.folder = root.filePath(project.name);
        project.backupPath = root.filePath(QStringLiteral("Backup/") + project.name);
        QDir().mkpath(project.folder);
        project.save();
        ProjectStore::add(project);
        backup = *project.backupPath;
    }
    return backup;
}

QList<BackupJob> ingestJobs(const QString &backup)
{
    QList<BackupJob> jobs;
    for (int number = 0; number < jobCount; ++number) {
        const QString target = QStringLiteral("%1/RAWS/Day %2/Camera %3/IMG_%4.CR3")
                                   .arg(backup).arg(number % 3 + 1).arg(number % 4).arg(number, 5, 10, QLatin1Char('0'));
        jobs.append(BackupJob(QStringLiteral("/card/IMG.CR3"), target, QString(64, u'0'), std::nullopt, 25'000'000));
    }
    return jobs;
}

} // namespace

static void BM_BackupFeedTenThousandJobsAdded(benchmark::State &state)
{
    BenchApplication::ensure();
    QTemporaryDir root;
    const QList<BackupJob> jobs = ingestJobs(listProjects(root));
    ProjectStore::all(); // the store's list is read from disk at most every 5 seconds
    double seconds = 0;
    for (auto _ : state) {
        BackupActivity feed;
        seconds += BenchTiming::secondsOf([&] { feed.added(jobs); });
        if (feed.groups().size() != 12)
            state.SkipWithError("the jobs did not form one group per camera folder");
    }
    state.counters["added_ms"] = 1000 * seconds / double(state.iterations());
}
BENCHMARK(BM_BackupFeedTenThousandJobsAdded)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
