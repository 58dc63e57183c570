#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/FeatureCommands/ToolFileCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"

#include "bench/BenchApplication.h"
#include "bench/BenchCameraShoot.h"
#include "bench/BenchDisk.h"
#include "bench/BenchFrames.h"
#include "bench/BenchPeer.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double coldRun(const QStringList &files, const std::function<void(const QStringList &)> &batch)
{
    for (const QString &file : files)
        BenchDisk::dropCache(file);
    const auto start = Clock::now();
    batch(files);
    return secondsSince(start);
}

// The main thread's longest gap between the ticks of a 1 ms timer, in wall time and in
// the main thread's own processor time, until `finished` holds and for `after` more (what
// the program does on the main thread in answer to the batch's end counts too).
struct Stall
{
    double wallMs = 0;
    double cpuMs = 0;
};

Stall longestStall(const std::function<bool()> &finished, std::chrono::milliseconds after)
{
    Stall longest;
    QElapsedTimer sinceTick;
    double cpuAtTick = BenchFrames::threadCpuMs();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double cpu = BenchFrames::threadCpuMs();
        longest.wallMs = std::max(longest.wallMs, double(sinceTick.nsecsElapsed()) / 1e6);
        longest.cpuMs = std::max(longest.cpuMs, cpu - cpuAtTick);
        sinceTick.restart();
        cpuAtTick = cpu;
    });
    sinceTick.start();
    ticker.start(1);
    BenchApplication::waitUntil(finished);
    QElapsedTimer settling;
    settling.start();
    BenchApplication::waitUntil([&] { return settling.elapsed() >= after.count(); });
    return longest;
}

} // namespace

// Trim After End of JPEGs and Embed ICC Profile into JPEGs over 100 distinct camera
// JPEGs of 24 megapixels (about 8 MB, the camera's preview after the picture's end, no
// colour profile), each file kept once under the backup root before its first rewrite,
// from a cold cache, as the Tools batch runs them; against copying every file once with
// cp (and syncing). The promise
// is within 3 times the copy for each. About 2.5 GB of disk: the photos, their safety
// copies and the peer's copies, removed as soon as they are timed.
static void BM_TrimAndEmbedICCOfJpegs(benchmark::State &state)
{
    constexpr int photos = 100;
    const std::optional<BenchCameraShoot::Shoot> camera = BenchCameraShoot::fiveHundredWhole(state);
    if (!camera)
        return;
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString shoot = dir.filePath(QStringLiteral("Shoot"));
    const QString copies = dir.filePath(QStringLiteral("Copies"));
    const QString backups = dir.filePath(QStringLiteral("Sidecar backups"));
    QDir().mkpath(shoot);
    QDir().mkpath(copies);
    QStringList files;
    for (const QString &photo : camera->files.first(photos)) {
        files.append(QDir(shoot).filePath(QFileInfo(photo).fileName()));
        QFile::copy(photo, files.last());
    }
    state.counters["file_KB"] = double(QFileInfo(files.first()).size()) / 1e3;

    double trim = 0;
    double icc = 0;
    double peer = 0;
    for (auto _ : state) {
        trim += coldRun(files, [&](const QStringList &batch) { Tools::trimJPEGs(batch, backups); });
        icc += coldRun(files, [&](const QStringList &batch) { Tools::embedSRGBs(batch, backups); });
        peer += BenchPeer::coldCopySeconds(files, copies);
    }
    state.counters["trim_s"] = trim / double(state.iterations());
    state.counters["icc_s"] = icc / double(state.iterations());
    state.counters["cp_s"] = peer / double(state.iterations());
    state.counters["trim_ratio_vs_cp"] = trim / peer;
    state.counters["icc_ratio_vs_cp"] = icc / peer;
}
BENCHMARK(BM_TrimAndEmbedICCOfJpegs)->Unit(benchmark::kSecond)->Iterations(1);

// The same two commands as the photographer gives them: from the Tools menu of the shown
// main window over 100 selected camera JPEGs of its sheet, cold, the work on the sheet's
// write queue. The promise: the main thread never stalls longer than a frame (16.7 ms)
// during the batch. Measured from the command until two seconds after its banner (the
// folder watch answers the rewritten files then); beside it the same timer's longest gap
// over two idle seconds in the same run, which is what the machine's load alone makes.
static void BM_MainThreadDuringTrimAndEmbedICC(benchmark::State &state)
{
    constexpr int photos = 100;
    constexpr auto settle = std::chrono::seconds(2);
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made an application without widgets; run this one alone");
        return;
    }
    const std::optional<BenchCameraShoot::Shoot> camera = BenchCameraShoot::fiveHundredWhole(state);
    if (!camera)
        return;
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QStringList files = BenchCameraShoot::copies(camera->files.first(photos), dir.path());
    MainController controller;
    controller.setQuiet(true);
    controller.window()->show();
    controller.sheetTabs().open({dir.path()}, false, true, false, false);
    const auto shown = [&] { return controller.library() && controller.library()->isMetadataReady(); };
    if (files.isEmpty() || !BenchApplication::waitUntil(shown)) {
        state.SkipWithError("the shoot was not copied or its sheet never showed");
        return;
    }
    Stall trim, icc;
    double idleMs = 0;
    for (auto _ : state) {
        for (const auto &[command, stall] :
             {std::pair{&ToolFileCommands::trimJPEGs, &trim}, std::pair{&ToolFileCommands::embedICC, &icc}}) {
            QThreadPool::globalInstance()->waitForDone();
            idleMs = std::max(idleMs, longestStall([] { return true; }, settle).wallMs);
            for (const QString &file : files)
                BenchDisk::dropCache(file);
            controller.windowMessages().hideBanner();
            controller.sheetTargets().selectAll();
            (ToolFileCommands(controller.commandNeighbours()).*command)();
            *stall = longestStall([&] { return controller.windowMessages().banner().shown; }, settle);
            if (!controller.windowMessages().banner().text.contains(QStringLiteral(" 100 JPEGs"))) {
                const QString told = controller.windowMessages().banner().text;
                state.SkipWithError(("a batch did not change every photo: " + told).toStdString().c_str());
                return;
            }
        }
    }
    state.counters["trim_stall_ms"] = trim.wallMs;
    state.counters["trim_stall_cpu_ms"] = trim.cpuMs;
    state.counters["icc_stall_ms"] = icc.wallMs;
    state.counters["icc_stall_cpu_ms"] = icc.cpuMs;
    state.counters["idle_stall_ms"] = idleMs;
    state.counters["vs_frame"] = std::max(trim.wallMs, icc.wallMs) / (1000.0 / 60);
}
BENCHMARK(BM_MainThreadDuringTrimAndEmbedICC)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
