// The hang watch's own cost while the program idles for a minute: its 20 ms heartbeat and
// its watcher thread. Targets: under 1% of one core ("cpuPercent", the whole process's CPU
// time over the wall time), and not one stall logged ("stalls").
#include "Korvelo/Shell/SelfTests/HangWatch.h"
#include "bench/BenchApplication.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

double processSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

void BM_HangWatchIdleMinute(benchmark::State &state)
{
    BenchApplication::ensure();
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("hang.txt"));
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        HangWatch watch(log);
        const double cpuBefore = processSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        watch.start();
        QEventLoop idle;
        QTimer::singleShot(std::chrono::minutes(1), &idle, &QEventLoop::quit);
        idle.exec();
        cpu += processSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    QFile written(log);
    written.open(QIODevice::ReadOnly);
    state.counters["cpuPercent"] = 100 * cpu / wall;
    state.counters["stalls"] = double(written.readAll().count(" stalled "));
}

} // namespace

BENCHMARK(BM_HangWatchIdleMinute)->Iterations(1)->Unit(benchmark::kSecond);
