#include "KorveloCore/Photos/ThumbCache.h"
#include "Platform/Settings/Defaults.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// A thumbnail found in the cache: read, decoded and handed back. The promise: under 2 ms.
// Settings and the cache live in the benchmark's own folders (BenchEnvironment.cpp).
static void BM_ThumbCacheHit(benchmark::State &state)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
    const QString photo = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    QFile file(photo);
    file.open(QIODevice::WriteOnly);
    file.write("photo");
    file.close();
    Defaults::standard().setValue(QStringLiteral("thumbCachePolicy"), QStringLiteral("all"));
    QImage picture(400, 267, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    if (!ThumbCache::store(picture, photo, std::nullopt, 400, std::nullopt))
        state.SkipWithError("store failed");
    for (auto _ : state) {
        const QImage hit = ThumbCache::load(photo, std::nullopt, 400, std::nullopt);
        benchmark::DoNotOptimize(hit.constBits());
    }
    ThumbCache::forget(photo);
}
BENCHMARK(BM_ThumbCacheHit)->Unit(benchmark::kMicrosecond);
