#include "bench/BenchTiming.h"
#include "KorveloCore/Photos/PhotoScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

// A card folder of 5,000 files: 1,500 RAW + JPEG pairs with 1,500 sidecars, and 500 videos.
// The targets: scanning and pairing it within twice the time of a bare readdir + stat, and
// within twice the time of `find` printing each file's name, size and date.
namespace {

const QTemporaryDir &cardFolder()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        auto touch = [&](const QString &name) {
            QFile file(made.filePath(name));
            file.open(QIODevice::WriteOnly);
        };
        for (int i = 0; i < 1500; ++i) {
            const QString stem = QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
            touch(stem + QStringLiteral(".CR3"));
            touch(stem + QStringLiteral(".JPG"));
            touch(stem + QStringLiteral(".xmp"));
        }
        for (int i = 0; i < 500; ++i)
            touch(QStringLiteral("MVI_%1.MP4").arg(i, 4, 10, QLatin1Char('0')));
        return made;
    }();
    return dir;
}

// What any scan must pay the kernel: every entry listed and examined, links followed.
int readdirAndStat(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    int files = 0;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            ++files;
    }
    ::closedir(dir);
    return files;
}

// `find <folder> -maxdepth 1 -printf '%f %s %T@\n' > /dev/null` as a child process, started
// without a shell so that only find's own start-up is counted. False when it failed.
bool runFind(const QByteArray &folder)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char *arguments[] = {"find", folder.constData(), "-maxdepth", "1", "-printf", "%f %s %T@\n", nullptr};
    pid_t child = 0;
    const int failure =
        ::posix_spawnp(&child, "find", &actions, nullptr, const_cast<char *const *>(arguments), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failure == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

static void BM_FolderScanAndPair(benchmark::State &state)
{
    const QString folder = cardFolder().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotoScanner::scan(folder));
}
BENCHMARK(BM_FolderScanAndPair)->Unit(benchmark::kMillisecond);

static void BM_FolderBareReaddirAndStat(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(cardFolder().path());
    for (auto _ : state)
        benchmark::DoNotOptimize(readdirAndStat(folder));
}
BENCHMARK(BM_FolderBareReaddirAndStat)->Unit(benchmark::kMillisecond);

// The scan, the bare floor and find, taken in turn in every iteration so that a drift in
// the machine's speed moves all three alike. The iteration's time is the scan's; the
// counters give each one's mean wall time and the scan's ratios to the other two.
static void BM_FolderScanAgainstFind(benchmark::State &state)
{
    const QString folder = cardFolder().path();
    const QByteArray encoded = QFile::encodeName(folder);
    double ours = 0;
    double floor = 0;
    double find = 0;
    for (auto _ : state) {
        const double scan = BenchTiming::secondsOf([&] { benchmark::DoNotOptimize(PhotoScanner::scan(folder)); });
        floor += BenchTiming::secondsOf([&] { benchmark::DoNotOptimize(readdirAndStat(encoded)); });
        bool found = true;
        find += BenchTiming::secondsOf([&] { found = runFind(encoded); });
        if (!found) {
            state.SkipWithError("find failed");
            return;
        }
        ours += scan;
        state.SetIterationTime(scan);
    }
    const double runs = double(state.iterations());
    state.counters["ours_ms"] = ours * 1000 / runs;
    state.counters["floor_ms"] = floor * 1000 / runs;
    state.counters["find_ms"] = find * 1000 / runs;
    state.counters["vs_floor"] = ours / floor;
    state.counters["vs_find"] = ours / find;
}
BENCHMARK(BM_FolderScanAgainstFind)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
