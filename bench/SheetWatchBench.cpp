#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"
#include "Korvelo/Navigator/SheetWatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// A hidden sheet tab shown again: its watch restarts from the mark taken when it was left,
// over five folders of 10,000 photos each, one of which was added meanwhile. The targets:
// under 50 ms from the call to the first report, and at most 1.2 times what the kernel
// alone asks for the same folders (every entry listed and examined), measured in the same
// round as "floor_ms", since on a busy machine both grow: `vs_floor` is the ratio.
namespace {

constexpr int folderCount = 5;
constexpr int photosPerFolder = 10000;

const QTemporaryDir &shoot()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        for (int f = 0; f < folderCount; ++f) {
            const QString folder = made.filePath(QStringLiteral("camera-%1").arg(f));
            QDir().mkpath(folder);
            for (int i = 0; i < photosPerFolder; ++i) {
                QFile file(folder + QStringLiteral("/IMG_%1.CR3").arg(i, 5, 10, QLatin1Char('0')));
                file.open(QIODevice::WriteOnly);
            }
        }
        // The shoot ended a while before the tab was left, as a photographer's does: a
        // folder changed within the last moments can't vouch for its names.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return made;
    }();
    return dir;
}

void readdirAndStat(const QStringList &folders)
{
    for (const QString &folder : folders) {
        DIR *dir = ::opendir(QFile::encodeName(folder).constData());
        while (const dirent *entry = ::readdir(dir)) {
            struct stat info;
            benchmark::DoNotOptimize(::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW));
        }
        ::closedir(dir);
    }
}

void BM_SheetWatchRestartFromMark(benchmark::State &state)
{
    BenchApplication::ensure();
    QStringList folders;
    for (int f = 0; f < folderCount; ++f)
        folders.append(QFileInfo(shoot().filePath(QStringLiteral("camera-%1").arg(f))).canonicalFilePath());
    SheetWatch watch;
    bool reported = false;
    watch.onChange = [&](const QSet<QString> &) { reported = true; };
    int added = 0;
    double ours = 0, floor = 0;
    for (auto _ : state) {
        floor += BenchTiming::secondsOf([&] { readdirAndStat(folders); });
        watch.watch(folders, false);
        const SheetWatch::Mark mark = watch.mark();
        watch.stop();
        QFile(folders.first() + QStringLiteral("/NEW_%1.CR3").arg(added++)).open(QIODevice::WriteOnly);
        reported = false;
        const auto start = std::chrono::steady_clock::now();
        watch.watch(folders, false, mark);
        if (!BenchApplication::waitUntil([&] { return reported; }, std::chrono::seconds(10)))
            state.SkipWithError("no report");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ours += seconds;
        state.SetIterationTime(seconds);
        watch.stop();
    }
    const double runs = double(state.iterations());
    state.counters["ours_ms"] = ours * 1000 / runs;
    state.counters["floor_ms"] = floor * 1000 / runs;
    state.counters["vs_floor"] = ours / floor;
}
BENCHMARK(BM_SheetWatchRestartFromMark)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

} // namespace
