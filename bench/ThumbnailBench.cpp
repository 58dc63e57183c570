#include "bench/BenchImages.h"

#include "KorveloCore/Previews/Preview.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// A contact sheet's 400-pixel thumbnail, as the grid asks for it (oriented, thumbnail
// mode). The promise: at least 60 a second on one core, from a 24-megapixel camera JPEG
// and from a RAW file's embedded preview. Items per second is the figure to read. The
// JPEG without a large thumbnail shows the floor set by decoding 24 megapixels at 1/8
// scale, which is bound by the entropy decoding of every coefficient.
static void loadThumbnails(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        const QImage picture = Preview::load(path, 400, std::nullopt, true);
        if (picture.isNull())
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

static void BM_ThumbnailFrom24MegapixelJpeg(benchmark::State &state)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
    const QString path = BenchImages::cameraJpeg(dir.path(), state.range(0) != 0);
    loadThumbnails(state, path);
}
BENCHMARK(BM_ThumbnailFrom24MegapixelJpeg)->ArgName("largeThumbnail")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

static void BM_ThumbnailFromCr3Preview(benchmark::State &state)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
    const QString path = BenchImages::canonCr3(dir.path());
    loadThumbnails(state, path);
}
BENCHMARK(BM_ThumbnailFromCr3Preview)->Unit(benchmark::kMillisecond);
