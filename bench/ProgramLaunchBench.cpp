// The real program launched as a user launches it, timed from outside under an X server
// (run under xvfb-run and dbus-run-session), whose display keeps a client connected
// throughout as a desktop's does (StandingClient): from the moment before its start to the
// moments it marks itself (PaintMarks). LaunchToWindow: to its first painted window,
// against the barest Qt Widgets window in the same run, alternating, medians of 21 rounds;
// target 1.3 times the bare window; also against the bare window drawing text and a theme
// icon. MainWindowFirstScreen: launched on a folder of 5,000 camera JPEGs of real size, the
// first hundred distinct natural photographs (BenchCameraShoot) whose pages were dropped from the
// cache, to the first screen of cells painted with their thumbnails, alternating with the
// bare window's first frame so that what the machine's load costs any window shows apart
// from what our first screen costs over it; target under 1 s.
#include "bench/BenchCameraShoot.h"
#include "bench/BenchLaunch.h"
#include "bench/StandingClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QString program = QStringLiteral(KORVELO_BINARY);
const QString bareWindow = QStringLiteral(BARE_WINDOW_BINARY);

// Whether the standing client holds the display; otherwise `state` is skipped.
bool held(benchmark::State &state, const StandingClient &desktop)
{
    if (!desktop.connected())
        state.SkipWithError("the standing client did not connect to the display");
    return desktop.connected();
}

// The middle of the rounds' figures: on a shared machine a round that another process
// held up moves the mean, not the median.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void LaunchToWindow(benchmark::State &state)
{
    if (const QString missing = BenchLaunch::missingDisplay(); !missing.isEmpty()) {
        state.SkipWithError(qPrintable(missing));
        return;
    }
    const StandingClient desktop;
    if (!held(state, desktop))
        return;
    // Ours, the bare window, and the bare window drawing a line of text and a theme icon:
    // what loading the fonts and the icon theme costs any window with words and symbols.
    const std::array<std::pair<QString, QStringList>, 3> launches{
        std::pair{program, QStringList()}, std::pair{bareWindow, QStringList()},
        std::pair{bareWindow, QStringList{QStringLiteral("--text-and-icon")}}};
    std::array<std::vector<double>, 3> seconds;
    int round = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 3; ++turn) {
            const int way = (turn + round) % 3;
            const auto &[launched, arguments] = launches[way];
            const auto marks = BenchLaunch::secondsToMarks(launched, arguments, {QStringLiteral("window")}, 60s);
            if (!marks) {
                state.SkipWithError(qPrintable("no painted window from " + launched));
                return;
            }
            seconds[way].push_back(marks->value(QStringLiteral("window")));
        }
        ++round;
        state.SetIterationTime(seconds[0].back());
    }
    const double ours = median(seconds[0]);
    const double bare = median(seconds[1]);
    const double withText = median(seconds[2]);
    state.counters["korvelo_ms"] = ours * 1000;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["text_and_icon_ms"] = withText * 1000;
    state.counters["vs_bare"] = ours / bare;
    state.counters["vs_text_and_icon"] = ours / withText;
    state.counters["vs_target"] = ours / bare / 1.3;
}
BENCHMARK(LaunchToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

// One launch of the program on the shoot, cold, to its first screen of thumbnails: the
// seconds to its window and to that screen; nothing, with `state` skipped, when it failed.
std::optional<std::pair<double, double>> firstScreen(benchmark::State &state, const BenchCameraShoot::Shoot &shoot)
{
    BenchCameraShoot::dropCache(shoot);
    // A read of the bytes the shoot leaves out costs nothing here and a disk read on a
    // camera's file: a first screen that needed one would flatter.
    QStringList reached;
    const auto marks = BenchLaunch::secondsToMarks(
        program, {shoot.folder}, {QStringLiteral("window"), QStringLiteral("thumbnails")}, 120s,
        [&] { reached = BenchCameraShoot::leftOutReached(shoot); });
    if (!marks) {
        state.SkipWithError("the program painted no first screen of thumbnails");
        return std::nullopt;
    }
    if (!reached.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("by its first screen the program read into the bytes left out of %1 files, %2 first")
                                           .arg(reached.size())
                                           .arg(reached.first())));
        return std::nullopt;
    }
    return std::pair{marks->value(QStringLiteral("window")), marks->value(QStringLiteral("thumbnails"))};
}

void MainWindowFirstScreen(benchmark::State &state)
{
    if (const QString missing = BenchLaunch::missingDisplay(); !missing.isEmpty()) {
        state.SkipWithError(qPrintable(missing));
        return;
    }
    const StandingClient desktop;
    if (!held(state, desktop))
        return;
    QString why;
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::made(5000, 100, 1536 * 1024, why);
    if (!shoot) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    std::vector<double> screens, windows, bare;
    int round = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                const auto ours = firstScreen(state, *shoot);
                if (!ours)
                    return;
                windows.push_back(ours->first);
                screens.push_back(ours->second);
            } else {
                const auto marks = BenchLaunch::secondsToMarks(bareWindow, {}, {QStringLiteral("window")}, 60s);
                if (!marks) {
                    state.SkipWithError("no painted window from the bare window");
                    return;
                }
                bare.push_back(marks->value(QStringLiteral("window")));
            }
        }
        ++round;
        state.SetIterationTime(screens.back());
    }
    state.counters["first_screen_ms"] = median(screens) * 1000;
    state.counters["window_ms"] = median(windows) * 1000;
    state.counters["bare_ms"] = median(bare) * 1000;
    state.counters["over_bare_ms"] = (median(screens) - median(bare)) * 1000;
    state.counters["vs_target"] = median(screens);
}
BENCHMARK(MainWindowFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
