#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"
#include "Korvelo/Navigator/SheetWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// A hidden sheet tab shown again: its watch restarts from the mark taken when it was left,
// over five folders of 10,000 photos each. Timed from the call to the first report (or, when
// nothing changed, to the end of the call and the event-loop turn a report would take), in
// three cases: nothing changed ("unchanged_ms"), one photo rewritten in place in one folder
// ("rewritten_ms"), and one photo added to one folder, whose listing is then read again
// ("ours_ms"). The targets: under 50 ms, and at most 1.2 times what the kernel alone asks
// for the same folders (every entry listed and examined), measured in the same round as
// "floor_ms", since on a busy machine both grow: `vs_floor` is the added case's ratio,
// `unchanged_vs_floor` the unchanged one's.
namespace {

constexpr int folderCount = 5;
constexpr int photosPerFolder = 10000;

// How long a folder's change must lie behind a mark for the mark to vouch for its names.
constexpr auto folderTimesSettle = std::chrono::milliseconds(2500);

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
        // The shoot ended a while before the tab was left, as a photographer's does.
        std::this_thread::sleep_for(folderTimesSettle);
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

// The ways timed in turn in each round; the added photo comes after them, since the folder
// it changes can't be vouched for until its time has settled.
enum Way : std::size_t { Floor, Unchanged, Rewritten };

void BM_SheetWatchRestartFromMark(benchmark::State &state)
{
    BenchApplication::ensure();
    QStringList folders;
    for (int f = 0; f < folderCount; ++f)
        folders.append(QFileInfo(shoot().filePath(QStringLiteral("camera-%1").arg(f))).canonicalFilePath());
    SheetWatch watch;
    bool reported = false;
    watch.onChange = [&](const QSet<QString> &) { reported = true; };
    std::optional<SheetWatch::Mark> mark;
    const auto leaveTab = [&] {
        watch.watch(folders, false);
        mark = watch.mark();
        watch.stop();
        reported = false;
    };
    // Restarts from the mark; true once the first report came, or when none was awaited
    // and none came.
    const auto showTab = [&](bool awaitReport) {
        watch.watch(folders, false, mark);
        bool done = false;
        if (awaitReport) {
            done = BenchApplication::waitUntil([&] { return reported; }, std::chrono::seconds(10));
        } else {
            QCoreApplication::processEvents(); // the turn in which a first report would come
            done = !reported;
        }
        watch.stop();
        return done;
    };
    int round = 0;
    std::array<double, 3> seconds{};
    double added = 0;
    for (auto _ : state) {
        const QString folder = folders[round % folderCount];
        const QString photo = folder + QStringLiteral("/IMG_%1.CR3").arg(round * 37 % photosPerFolder, 5, 10, QLatin1Char('0'));
        const bool done = BenchTiming::timeInTurn(
            round, seconds,
            [&](std::size_t way) {
                if (way == Floor)
                    return;
                leaveTab();
                if (way == Rewritten) {
                    QFile file(photo);
                    file.open(QIODevice::ReadWrite);
                    file.write(QByteArray::number(round));
                }
            },
            [&](std::size_t way) {
                if (way == Floor) {
                    readdirAndStat(folders);
                    return true;
                }
                return showTab(way == Rewritten);
            },
            [](std::size_t) {});
        leaveTab();
        const QString newPhoto = folder + QStringLiteral("/NEW_%1.CR3").arg(round);
        QFile(newPhoto).open(QIODevice::WriteOnly);
        const double addedSeconds = BenchTiming::secondsOf([&] { showTab(true); });
        if (!done || !reported)
            state.SkipWithError("a restart reported what it should not, or not what it should");
        added += addedSeconds;
        state.SetIterationTime(addedSeconds);
        QFile::remove(newPhoto);
        std::this_thread::sleep_for(folderTimesSettle);
        ++round;
    }
    const double runs = double(state.iterations());
    state.counters["ours_ms"] = added * 1000 / runs;
    state.counters["unchanged_ms"] = seconds[Unchanged] * 1000 / runs;
    state.counters["rewritten_ms"] = seconds[Rewritten] * 1000 / runs;
    state.counters["floor_ms"] = seconds[Floor] * 1000 / runs;
    state.counters["vs_floor"] = added / seconds[Floor];
    state.counters["unchanged_vs_floor"] = seconds[Unchanged] / seconds[Floor];
}
BENCHMARK(BM_SheetWatchRestartFromMark)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace
