// Space Saver's engine. SpaceSaverScore256: the quality metric on one 256 x 256 tile pair
// of a photograph (target under 10 ms on one core). SpaceSaverAutoSearch: an automatic
// run's work on one 24-megapixel camera JPEG of a photograph read cold from the disk
// (open with its sample tiles, the search's scores, the write at the scale found),
// against jpegtran's lossless progressive rewrite of the same file in the same run, the
// peer doing the entropy half of the work: reading every coefficient and writing them
// progressive with optimised tables (target under 2 s).
// SpaceSaverDeepScan20000: the deep scan of a 20,000-file tree, on the main thread as the
// window's entry points run it, against find listing the same tree (target under 1 s).
// SpaceSaverWindowOpens: from a scan's batch of 1,000 distinct camera JPEGs, cold, to the
// window painted with the estimate's spinner (target 100 ms).
#include "bench/BenchCameraShoot.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchPhotos.h"
#include "bench/BenchScores.h"
#include "bench/BenchWidgets.h"
#include "Korvelo/SpaceSaver/SpaceSaverModel.h"
#include "Korvelo/SpaceSaver/SpaceSaverView.h"
#include "KorveloCore/SpaceSaver/BatchAllowance.h"
#include "KorveloCore/SpaceSaver/SpaceSaver.h"
#include "spacesaver/spacesaver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

void SpaceSaverScore256(benchmark::State &state)
{
    const QImage original = BenchPhotos::natural(QSize(256, 256));
    if (original.isNull()) {
        state.SkipWithError("the photograph of mate-backgrounds is missing");
        return;
    }
    QImage degraded;
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("q40.jpg");
        original.save(path, "JPEG", 40);
        degraded.load(path);
    }
    const std::vector<float> a = BenchScores::linearPixels(original), b = BenchScores::linearPixels(degraded);
    double score = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(score = ss_ssimulacra2_rgb(a.data(), b.data(), 256, 256));
    state.counters["score"] = score;
}
BENCHMARK(SpaceSaverScore256)->Unit(benchmark::kMillisecond);

void SpaceSaverAutoSearch(benchmark::State &state)
{
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const QString source = BenchPhotos::cameraJpeg(folder.path());
    if (source.isEmpty()) {
        state.SkipWithError("the photograph of mate-backgrounds is missing");
        return;
    }
    const QByteArray path = QFile::encodeName(source), output = QFile::encodeName(folder.filePath("out.jpg"));
    double ours = 0, peer = 0, scale = 0;
    int rounds = 0;
    for (auto _ : state) {
        BenchDisk::dropCache(source);
        QElapsedTimer timer;
        timer.start();
        char message[200];
        ss_handle *handle = ss_open(path.constData(), 0, message, sizeof message);
        if (!handle) {
            state.SkipWithError(message);
            return;
        }
        const std::optional<double> found = SpaceSaver::autoScale(handle, SpaceSaver::target);
        if (!found) {
            state.SkipWithError("no scale keeps the photograph unseen");
            ss_close(handle);
            return;
        }
        scale = *found;
        if (ss_write(handle, output.constData(), message, sizeof message, scale) != 0) {
            state.SkipWithError(message);
            ss_close(handle);
            return;
        }
        ss_close(handle);
        const double took = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(took);
        ours += took;

        BenchDisk::dropCache(source);
        timer.restart();
        if (!BenchPeer::run(QStringLiteral("jpegtran"), {"-copy", "all", "-progressive", "-optimize", "-outfile",
                                                         folder.filePath("peer.jpg"), source})) {
            state.SkipWithError("jpegtran failed");
            return;
        }
        peer += timer.nsecsElapsed() / 1e9;
        ++rounds;
    }
    state.counters["ours_s"] = ours / rounds;
    state.counters["scale"] = scale;
    state.counters["jpegtran_s"] = peer / rounds;
    state.counters["vs_jpegtran"] = ours / peer;
    state.counters["vs_target"] = ours / rounds / 2.0;
}
BENCHMARK(SpaceSaverAutoSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

// A wedding's 1,000 camera JPEGs (24 MP, about 8 MB), each its own file: the shared shoot's
// 500 and a copy of each in `folder`; none, with `state` skipped, when they could not be made.
std::optional<QStringList> weddingJpegs(benchmark::State &state, const QString &folder)
{
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::fiveHundredWhole(state);
    if (!shoot)
        return std::nullopt;
    const QStringList photos = shoot->files + BenchCameraShoot::copies(shoot->files, folder);
    if (photos.size() != 2 * shoot->files.size()) {
        state.SkipWithError("could not copy the shoot's photos");
        return std::nullopt;
    }
    return photos;
}

void dropFromCache(const QStringList &photos)
{
    for (const QString &photo : photos)
        BenchDisk::dropCache(photo);
}

// A shoot's tree: 200 folders of 100 empty files, a third of them JPEGs.
QString shootTree(const QString &root)
{
    for (int folder = 0; folder < 200; ++folder) {
        const QString path = QStringLiteral("%1/Day %2/Card %3").arg(root).arg(folder / 20).arg(folder % 20);
        QDir().mkpath(path);
        for (int file = 0; file < 100; ++file) {
            const char *kind = file % 3 == 0 ? "JPG" : file % 3 == 1 ? "CR3" : "xmp";
            QFile(QStringLiteral("%1/IMG_%2.%3").arg(path).arg(file, 4, 10, QLatin1Char('0')).arg(QLatin1String(kind)))
                .open(QIODevice::WriteOnly);
        }
    }
    return root;
}

void SpaceSaverDeepScan20000(benchmark::State &state)
{
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const QString root = shootTree(folder.path());
    double ours = 0, peer = 0;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const SpaceSaver::Scan scan = SpaceSaver::scan(root, true);
        const double took = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(took);
        ours += took;
        timer.restart();
        benchmark::DoNotOptimize(BenchPeer::run(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")}));
        peer += timer.nsecsElapsed() / 1e9;
        ++rounds;
        state.counters["jpegs"] = double(scan.jpegs.size());
    }
    state.counters["ours_ms"] = ours * 1000 / rounds;
    state.counters["find_ms"] = peer * 1000 / rounds;
    state.counters["vs_find"] = ours / peer;
    state.counters["vs_target"] = ours / rounds / 1.0;
}
BENCHMARK(SpaceSaverDeepScan20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void SpaceSaverWindowOpens(benchmark::State &state)
{
    BenchWidgets::application();
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const std::optional<QStringList> photos = weddingJpegs(state, folder.path());
    if (!photos)
        return;
    double total = 0;
    int rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dropFromCache(*photos);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto model = std::make_shared<SpaceSaverModel>(*photos, 0, folder.path());
        SpaceSaverView view(model, [] {}, [] {}, QStringLiteral("Done"));
        view.resize(600, 560);
        view.show();
        benchmark::DoNotOptimize(view.grab());
        const double took = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(took);
        total += took;
        ++rounds;
        // The estimate the window started ends before the next round.
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
    state.counters["vs_target"] = total / rounds / 0.1;
}
BENCHMARK(SpaceSaverWindowOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The estimate of a wedding's 1,000 camera JPEGs (24 MP, about 8 MB, each its own file:
// the shared shoot's 500 and a copy of each), from a cold cache (target under 8 s on six
// workers).
void SpaceSaverEstimate1000(benchmark::State &state)
{
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const std::optional<QStringList> photos = weddingJpegs(state, folder.path());
    if (!photos)
        return;
    for (auto _ : state) {
        dropFromCache(*photos);
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(SpaceSaver::estimate(*photos, 12));
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["vs_target"] = timer.nsecsElapsed() / 1e9 / 8.0;
    }
    state.counters["photos"] = double(photos->size());
}
BENCHMARK(SpaceSaverEstimate1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The automatic run's six workers over `photos` read from a cold cache, each into a copy
// in `folder`, its photos' searches learning from one another when given a batch's
// `allowance` as the window's run does; its seconds.
double runOf(const QStringList &photos, const QString &folder, SpaceSaver::BatchAllowance *allowance)
{
    for (const QString &photo : photos)
        BenchDisk::dropCache(photo);
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w)
        workers.emplace_back([&, w] {
            for (qsizetype i = w; i < photos.size(); i += 6)
                SpaceSaver::process(photos.at(i), QDir(folder).filePath(QStringLiteral("%1.jpg").arg(i)),
                                    {.allowance = allowance});
        });
    for (std::thread &worker : workers)
        worker.join();
    return timer.nsecsElapsed() / 1e9;
}

// An automatic run of 100 of the shared shoot's photos (target under 60 s), in turn with
// the same run searching each photo alone, so the machine's load falls on both.
void SpaceSaverRun100(benchmark::State &state)
{
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::fiveHundredWhole(state);
    if (!shoot)
        return;
    const QStringList photos = shoot->files.first(100);
    for (auto _ : state) {
        QTemporaryDir learning(BenchDisk::folderTemplate()), apart(BenchDisk::folderTemplate());
        SpaceSaver::BatchAllowance allowance;
        const double ours = runOf(photos, learning.path(), &allowance);
        const double alone = runOf(photos, apart.path(), nullptr);
        state.SetIterationTime(ours);
        state.counters["vs_target"] = ours / 60.0;
        state.counters["alone_s"] = alone;
        state.counters["vs_alone"] = ours / alone;
    }
}
BENCHMARK(SpaceSaverRun100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
