#include "Korvelo/Navigator/FolderRoots.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// Expanding a navigator folder of 2,000 subfolders (a year of job folders), each holding a
// card folder and a photo, in a tree just made: under 100 ms from the click to the shown
// rows, with re-listings off the main thread. Beside it, in the same round, the floor of
// what any listing asks of the kernel: the folder read and each entry examined.
namespace {

constexpr int subfolders = 2000;

const QTemporaryDir &root()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        for (int i = 0; i < subfolders; ++i) {
            const QString job = made.filePath(QStringLiteral("year/2026-%1 Job").arg(i, 4, 10, QLatin1Char('0')));
            QDir().mkpath(job + QStringLiteral("/Card 1"));
            QFile(job + QStringLiteral("/IMG_0001.CR3")).open(QIODevice::WriteOnly);
        }
        return made;
    }();
    return dir;
}

int readdirAndStat(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    int folders = 0;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode))
            ++folders;
    }
    ::closedir(dir);
    return folders;
}

void BM_NavigatorExpandFolderOf2000(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    const QString year = root().filePath(QStringLiteral("year"));
    double ours = 0, mainThread = 0, floor = 0;
    for (auto _ : state) {
        NavigatorModel model(FolderRoots::findRoots({}, {QStringLiteral("Disk"), {root().path()}, {}}).mid(1));
        NavigatorTree tree(&model);
        tree.resize(300, 1000);
        tree.show();
        floor += BenchTiming::secondsOf([&] { benchmark::DoNotOptimize(readdirAndStat(QFile::encodeName(year))); });
        const auto start = std::chrono::steady_clock::now();
        mainThread += BenchTiming::secondsOf([&] { tree.openInNavigator(year); });
        const bool shown = BenchApplication::waitUntil(
            [&] { return tree.shownSubfolders(year).value_or(QStringList()).size() == subfolders; }, std::chrono::seconds(10));
        tree.repaint();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!shown) {
            state.SkipWithError("the subfolders were not shown");
            return;
        }
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    const double runs = double(state.iterations());
    state.counters["expand_ms"] = ours * 1000 / runs;
    state.counters["main_thread_ms"] = mainThread * 1000 / runs;
    state.counters["floor_ms"] = floor * 1000 / runs;
    state.counters["vs_floor"] = ours / floor;
    state.counters["vs_target"] = ours / runs / 0.1;
}
BENCHMARK(BM_NavigatorExpandFolderOf2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace
