#include "bench/BenchDisk.h"
#include "bench/BenchPhotos.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "tests/support/RenderFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>

// A 24-megapixel RAW rendered whole, as the loupe and the export ask for it, against
// LibRaw's own `dcraw_emu` (Debian's libraw-bin) with the same choices: the camera's white
// balance, 8 bits, sRGB, the picture written to /dev/null. The RAW is a DNG whose sensor saw
// a camera's photograph through a Bayer filter, so demosaicing meets real detail. Both read
// the file from a cold cache, in turns. The promise: ours within 1.2 times dcraw_emu's time
// (`vs_dcraw_emu`, ours over theirs). Ours runs in this process, theirs is a process of its
// own; its start-up is a few milliseconds of seconds.
static void BM_RawRenderingVsDcrawEmu(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QImage photograph = BenchPhotos::natural(QSize(6000, 4000));
    if (photograph.isNull()) {
        state.SkipWithError("the photograph is missing: it needs mate-backgrounds");
        return;
    }
    const QString raw = RenderFixtures::writeDng(dir.path(), QStringLiteral("CAMERA.DNG"), photograph);
    const auto render = [&](std::size_t way) {
        if (way == 0)
            return !ImageDecoders::rawRendering(raw, 0).isNull();
        QProcess peer;
        peer.setStandardOutputFile(QProcess::nullDevice());
        peer.start(QStringLiteral("dcraw_emu"), {QStringLiteral("-w"), QStringLiteral("-Z"), QStringLiteral("-"), raw});
        return peer.waitForFinished(-1) && peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0;
    };
    std::array<double, 2> seconds{};
    int round = 0;
    for (auto _ : state) {
        if (!BenchTiming::timeInTurn(round++, seconds, [&](std::size_t) { BenchDisk::dropCache(raw); }, render,
                                     [](std::size_t) {})) {
            state.SkipWithError("a rendering failed (dcraw_emu is in Debian's libraw-bin)");
            return;
        }
    }
    const double runs = double(state.iterations());
    state.counters["ours_ms"] = seconds[0] * 1000 / runs;
    state.counters["dcraw_emu_ms"] = seconds[1] * 1000 / runs;
    state.counters["vs_dcraw_emu"] = seconds[0] / seconds[1];
}
BENCHMARK(BM_RawRenderingVsDcrawEmu)->Unit(benchmark::kMillisecond)->Iterations(4);
