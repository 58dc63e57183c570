#include "bench/BenchDisk.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Photos/PhotoScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>

extern char **environ;

// A card folder of 5,000 files: 1,500 RAW + JPEG pairs with 1,500 sidecars, and 500 videos,
// each of a camera's size (sparse, so that the folder costs no disk: a scan and `find` read
// only the sizes). The targets: scanning and pairing it within twice the time of `find`
// printing each file's name, size and date, and close to the floor of the same system
// calls our scan makes.
namespace {

struct Sizes
{
    const char *extension;
    qint64 bytes;
};

constexpr qint64 megabyte = 1024 * 1024;

const QTemporaryDir &cardFolder()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(BenchDisk::folderTemplate());
        auto make = [&](const QString &name, qint64 bytes) {
            QFile file(made.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.resize(bytes);
        };
        for (int i = 0; i < 1500; ++i) {
            const QString stem = QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
            make(stem + QStringLiteral(".CR3"), 25 * megabyte + i);
            make(stem + QStringLiteral(".JPG"), 8 * megabyte + i);
            make(stem + QStringLiteral(".xmp"), 6 * 1024 + i);
        }
        for (int i = 0; i < 500; ++i)
            make(QStringLiteral("MVI_%1.MP4").arg(i, 4, 10, QLatin1Char('0')), 180 * megabyte + i);
        return made;
    }();
    return dir;
}

// The names of the files a scan examines: those that make photos (a JPEG paired with a RAW
// and a sidecar are vouched for by the listing alone).
std::vector<QByteArray> examinedNames(const QString &folder)
{
    std::vector<QByteArray> names;
    for (const Photo &photo : PhotoScanner::scan(folder))
        names.push_back(QFile::encodeName(photo.name()));
    return names;
}

// The system calls our scan makes, and nothing else: the folder's kind of file system, the
// listing, and one statx for each file that makes a photo.
size_t scanFloor(const QByteArray &folder, const std::vector<QByteArray> &examined)
{
    struct statfs volume;
    ::statfs(folder.constData(), &volume);
    DIR *dir = ::opendir(folder.constData());
    size_t entries = 0;
    while (::readdir(dir))
        ++entries;
    const int descriptor = ::dirfd(dir);
    ::faccessat(descriptor, ".", X_OK, AT_EACCESS);
    for (const QByteArray &name : examined) {
        struct statx info;
        entries += ::statx(descriptor, name.constData(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MTIME, &info);
    }
    ::closedir(dir);
    return entries;
}

// The whole process's, as the scan hands part of its work to other threads.
double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double secondsOfTimeval(const timeval &time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// Wall and CPU seconds of one run.
struct ScanCost
{
    double wall = 0;
    double cpu = 0;
    ScanCost &operator+=(const ScanCost &other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
    ScanCost operator-(const ScanCost &other) const { return {wall - other.wall, cpu - other.cpu}; }
};

// `find <folder> -maxdepth 1 -printf '%f %s %T@\n' > /dev/null` as a child process,
// started without a shell: its wall time from the spawn to its end, and its own CPU time.
// None when it failed.
std::optional<ScanCost> runFind(const QByteArray &folder)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char *arguments[] = {"find", folder.constData(), "-maxdepth", "1", "-printf", "%f %s %T@\n", nullptr};
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    const int failure =
        ::posix_spawnp(&child, "find", &actions, nullptr, const_cast<char *const *>(arguments), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (failure != 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ScanCost{wall, secondsOfTimeval(usage.ru_utime) + secondsOfTimeval(usage.ru_stime)};
}

template<typename Work>
ScanCost costOf(Work work)
{
    const double cpu = processCpuSeconds();
    const double wall = BenchTiming::secondsOf(work);
    return {wall, processCpuSeconds() - cpu};
}

} // namespace

static void BM_FolderScanAndPair(benchmark::State &state)
{
    const QString folder = cardFolder().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotoScanner::scan(folder));
}
BENCHMARK(BM_FolderScanAndPair)->Unit(benchmark::kMillisecond);

static void BM_FolderScanFloor(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(cardFolder().path());
    const std::vector<QByteArray> examined = examinedNames(cardFolder().path());
    for (auto _ : state)
        benchmark::DoNotOptimize(scanFloor(folder, examined));
}
BENCHMARK(BM_FolderScanFloor)->Unit(benchmark::kMillisecond);

// The scan, its floor and find, taken in turn in every round so that a drift in the
// machine's speed moves all three alike. find's start-up (the spawn, the loader, its
// locale) is none of the scan's work: each round also runs find on an empty folder, and
// find's figures are the difference, as ours hold no process start either. The
// iteration's time is the scan's; the counters give each one's mean wall and CPU time and
// the ratios of the scan's time to the others' (below 1 is faster).
static void BM_FolderScanAgainstFind(benchmark::State &state)
{
    const QString folder = cardFolder().path();
    const QByteArray encoded = QFile::encodeName(folder);
    const std::vector<QByteArray> examined = examinedNames(folder);
    const QTemporaryDir empty(BenchDisk::folderTemplate());
    const QByteArray emptyFolder = QFile::encodeName(empty.path());
    ScanCost ours, floor, find;
    for (auto _ : state) {
        const ScanCost scan = costOf([&] { benchmark::DoNotOptimize(PhotoScanner::scan(folder)); });
        floor += costOf([&] { benchmark::DoNotOptimize(scanFloor(encoded, examined)); });
        const std::optional<ScanCost> startUp = runFind(emptyFolder);
        const std::optional<ScanCost> listing = runFind(encoded);
        if (!startUp || !listing) {
            state.SkipWithError("find failed");
            return;
        }
        find += *listing - *startUp;
        ours += scan;
        state.SetIterationTime(scan.wall);
    }
    const double runs = double(state.iterations());
    state.counters["ours_ms"] = ours.wall * 1000 / runs;
    state.counters["ours_cpu_ms"] = ours.cpu * 1000 / runs;
    state.counters["floor_ms"] = floor.wall * 1000 / runs;
    state.counters["find_ms"] = find.wall * 1000 / runs;
    state.counters["find_cpu_ms"] = find.cpu * 1000 / runs;
    state.counters["vs_floor"] = ours.wall / floor.wall;
    state.counters["vs_find"] = ours.wall / find.wall;
    state.counters["vs_find_cpu"] = ours.cpu / find.cpu;
}
BENCHMARK(BM_FolderScanAgainstFind)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
