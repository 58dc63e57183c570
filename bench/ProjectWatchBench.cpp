/*
 * Times how changed files in a project folder become jobs in a backup queue, once for files
 * already there when the watch starts and once for files written while it runs. Both benchmarks
 * hand their work to `addsDuring`, which installs a held queue as the shared one, records the size
 * of each add it announces and waits until enough jobs have come in. Each reports its own measured
 * time, so building the files on disk is not counted.
 */
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Projects/ProjectWatch.h"
#include "Platform/Desktop/Notifications.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <numeric>

#include <fcntl.h>
#include <sys/stat.h>

// The promises: catching a project up after its backup drive was away, 50,000 files of
// which 2,000 need mirroring, is walked and queued under 5 s on a local disk, in one add;
// 1,000 sidecars saved in a burst reach the queue in a handful of adds.
namespace {

constexpr int dayCount = 50;
// The first 80 numbers of a day become sidecars and the other 920 RAW files, so 50 days give
// 50,000 files.
constexpr int filesPerDay = 1000;
constexpr int sidecarsPerDay = 80; // half of them already on the backup, half changed since

void touch(const QString &path)
{
    // One byte in every file keeps sizes equal, so a sidecar and its backup copy can differ only
    // in time.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

// The backup copies of the unchanged sidecars: same size, same time.
void copyTime(const QString &from, const QString &to)
{
    struct stat info;
    ::stat(QFile::encodeName(from).constData(), &info);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0);
}

// In each day IMG_0000.xmp is on both sides with one time, IMG_0001.xmp only in the project, and
// so on in turn up to 0079; from IMG_0080.CR3 on, the RAW files are in the project alone.
Project projectOfDays(const QString &root)
{
    Project project;
    project.name = QStringLiteral("Gala");
    project.firstDay = QDateTime::currentDateTimeUtc();
    project.folder = root + QStringLiteral("/Gala");
    project.backupPath = root + QStringLiteral("/Backup/Gala");
    for (int day = 1; day <= dayCount; ++day) {
        const QString folder = QStringLiteral("/Day %1").arg(day);
        QDir().mkpath(project.folder + folder);
        QDir().mkpath(*project.backupPath + folder);
        for (int number = 0; number < filesPerDay; ++number) {
            const QString stem = QStringLiteral("%1/IMG_%2").arg(folder).arg(number, 4, 10, QLatin1Char('0'));
            if (number >= sidecarsPerDay) {
                touch(project.folder + stem + QStringLiteral(".CR3"));
                continue;
            }
            touch(project.folder + stem + QStringLiteral(".xmp"));
            if (number % 2 == 0) {
                touch(*project.backupPath + stem + QStringLiteral(".xmp"));
                // Must follow the write of the copy, which would set a new modification time.
                copyTime(project.folder + stem + QStringLiteral(".xmp"), *project.backupPath + stem + QStringLiteral(".xmp"));
            }
        }
    }
    project.save();
    return project;
}

} // namespace

// The adds seen while `work` runs and until `count` jobs have been queued.
QList<int> addsDuring(const QString &journal, int count, const std::function<void()> &work)
{
    const auto queue = BackupQueue::create(journal);
    queue->hold(); // measured: finding and queueing, not the copies
    // Installed, and observed below, before `work` runs, so that no add goes uncounted.
    BackupQueue::setShared(queue);
    QObject context;
    QList<int> adds;
    Notifications::center().observe(BackupQueue::jobsAdded, &context, [&](const Notification &notice) {
        // One entry per notification: 2,000 jobs in one add give {2000}, in two adds perhaps
        // {1200, 800}.
        adds.append(int(notice.userInfo.value(QStringLiteral("jobs")).value<QList<BackupJob>>().size()));
    }, Notifications::Delivery::MainThread);
    work();
    // The sum decides, not the number of adds, so a split delivery also ends the wait. After 60
    // seconds the list is returned as it stands.
    BenchApplication::waitUntil([&] { return std::accumulate(adds.begin(), adds.end(), 0) >= count; },
                                std::chrono::seconds(60));
    BackupQueue::setShared(nullptr);
    return adds;
}

static void BM_ProjectCatchUp50000Files(benchmark::State &state)
{
    BenchApplication::ensure();
    QTemporaryDir root(BenchDisk::folderTemplate());
    const Project project = projectOfDays(root.path());
    // 50 × 80 / 2 = 2,000: the odd-numbered sidecars. The RAW files have no backup copy either,
    // yet are not expected in the queue.
    const int changed = dayCount * sidecarsPerDay / 2;
    for (auto _ : state) {
        double seconds = 0;
        const QString journal = root.filePath(QStringLiteral("Pending backups %1.txt").arg(state.iterations()));
        // The tree is built once for all passes, so the same 2,000 files are due each time only as
        // long as the held queue has copied nothing.
        const QList<int> adds = addsDuring(journal, changed, [&] {
            // Covers the watch's whole life, from construction to destruction, but not the wait
            // for the notifications afterwards.
            seconds = BenchTiming::secondsOf([&] {
                ProjectWatch watch;
                watch.watch(project);
                watch.settle();
            });
        });
        // Compares the whole list, so the right total spread over several adds fails as well.
        if (adds != QList<int>{changed})
            state.SkipWithError("the catch-up did not queue its files in one add");
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProjectCatchUp50000Files)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

static void BM_ProjectWatch1000SidecarBurst(benchmark::State &state)
{
    BenchApplication::ensure();
    constexpr int sidecars = 1000;
    QTemporaryDir root(BenchDisk::folderTemplate());
    Project project;
    project.name = QStringLiteral("Gala");
    project.folder = root.filePath(QStringLiteral("Gala"));
    project.backupPath = root.filePath(QStringLiteral("Backup/Gala"));
    QDir().mkpath(project.folder);
    QList<int> adds;
    for (auto _ : state) {
        const QString day = project.folder + QStringLiteral("/Day %1").arg(state.iterations());
        QDir().mkpath(day);
        ProjectWatch watch;
        watch.watch(project);
        // Settled while the day folder is still empty and the clock not yet started, so the
        // starting walk stays out of the burst's time.
        watch.settle();
        const auto start = std::chrono::steady_clock::now();
        const QString journal = root.filePath(QStringLiteral("Pending backups %1.txt").arg(state.iterations()));
        adds = addsDuring(journal, sidecars, [&] {
            for (int number = 0; number < sidecars; ++number)
                touch(day + QStringLiteral("/IMG_%1.xmp").arg(number));
        });
        // Runs from before the queue is made until the jobs have been announced, the writing of
        // the 1,000 files included.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // `adds` is replaced in every pass, so this is the number of adds in the last one.
    state.counters["adds"] = double(adds.size());
}
BENCHMARK(BM_ProjectWatch1000SidecarBurst)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
