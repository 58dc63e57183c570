#include "bench/BenchApplication.h"
#include "bench/BenchImages.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>
#include <benchmark/benchmark.h>

// The speed the contact sheet promises: a first screen of thumbnails, a memory cache that
// holds its limit while scrolling through a big sheet, and the loupe picture of a
// 24-megapixel JPEG. The pictures are made here (libjpeg-turbo through the image-reading
// adapter), never kept in the repository.

namespace {

constexpr int firstScreen = 50;

// The pipeline posts its results to the main thread's event loop.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "korvelo-bench";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr)
        return;
    // Settings and the thumbnail cache of a throw-away home, never the user's own.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/korvelo-bench-home-XXXXXX"));
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
    Defaults::standard().setValue(QStringLiteral("thumbCachePolicy"), QStringLiteral("all"));
}

// A folder of distinct 24-megapixel photo-like JPEGs at quality 92 (no embedded preview:
// the worst case for a thumbnail), made once per run.
struct Photos
{
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX")};
    QStringList files;

    Photos()
    {
        for (int i = 0; i < firstScreen; ++i) {
            QFile file(dir.filePath(QStringLiteral("DSC_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
            if (file.open(QIODevice::WriteOnly))
                file.write(ImageSource::encodeJPEG(BenchImages::photoLike(QSize(6000, 4000), quint32(i)), 92));
            files.append(file.fileName());
        }
    }

    static Photos &shared()
    {
        static Photos photos;
        return photos;
    }
};

ImagePipeline::Machine machine()
{
    ImagePipeline::Machine machine = ImagePipeline::Machine::current();
    machine.loupePixels = 2560;
    return machine;
}

void loadFirstScreen(benchmark::State &state, const PictureSources &sources)
{
    const QStringList &files = Photos::shared().files;
    for (auto _ : state) {
        ImagePipeline pipeline(machine(), sources);
        int ready = 0;
        pipeline.setOnThumbReady([&ready](const QString &) { ++ready; });
        for (const QString &file : files)
            pipeline.requestThumb(file);
        if (!BenchApplication::waitUntil([&] { return ready == files.size(); }))
            state.SkipWithError("thumbnails did not arrive");
    }
}

} // namespace

// Target: under 1.5 s on an 8-core machine. Nothing is stored on disk, so every
// iteration decodes the photos again.
static void BM_FirstScreenCold(benchmark::State &state)
{
    ensureApplication();
    Photos::shared();
    PictureSources sources = PictureSources::standard();
    sources.cachedThumb = [](const QString &, const std::optional<QDateTime> &, int, std::optional<int>) { return QImage(); };
    sources.storeThumb = [](const QImage &, const QString &, const std::optional<QDateTime> &, int, std::optional<int>) {
        return false;
    };
    loadFirstScreen(state, sources);
}
BENCHMARK(BM_FirstScreenCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// Target: under 0.3 s.
static void BM_FirstScreenFromDiskCache(benchmark::State &state)
{
    ensureApplication();
    const QImage thumb = BenchImages::photoLike(QSize(400, 267));
    for (const QString &file : Photos::shared().files)
        ThumbCache::store(thumb, file, std::nullopt, ImagePipeline::thumbPixels, std::nullopt);
    loadFirstScreen(state, PictureSources::standard());
}
BENCHMARK(BM_FirstScreenFromDiskCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scrolls through a 20,000-photo sheet a screen at a time; fails when the memory cache
// ever holds more than its limit and the trim's slack.
static void BM_ScrollThroughTwentyThousand(benchmark::State &state)
{
    ensureApplication();
    PictureSources sources = PictureSources::standard();
    sources.preview = [](const QString &, std::optional<int>, std::optional<int>, bool) {
        QImage image(400, 267, QImage::Format_RGB32);
        image.fill(Qt::darkGray);
        return image;
    };
    for (auto _ : state) {
        ImagePipeline pipeline(machine(), sources);
        int ready = 0;
        int most = 0;
        pipeline.setOnThumbReady([&](const QString &) {
            ++ready;
            most = std::max(most, pipeline.thumbCount());
        });
        for (int first = 0; first < 20'000; first += firstScreen) {
            QSet<QString> screen;
            for (int i = first; i < first + firstScreen; ++i)
                screen.insert(QStringLiteral("/sheet/IMG_%1.jpg").arg(i));
            pipeline.cancelThumbs(screen);
            for (const QString &file : std::as_const(screen))
                pipeline.requestThumb(file);
            // Each screen is seen before the next: every photo passes through the cache.
            BenchApplication::waitUntil([&] { return ready >= first + firstScreen; });
        }
        state.counters["most held"] = most;
        state.counters["limit"] = pipeline.thumbLimit();
        if (most > pipeline.thumbLimit() + 200)
            state.SkipWithError("the memory cache outgrew its limit");
    }
}
BENCHMARK(BM_ScrollThroughTwentyThousand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Target: under 250 ms.
static void BM_LoupeCold(benchmark::State &state)
{
    ensureApplication();
    const QString file = Photos::shared().files.first();
    ImagePipeline pipeline(machine());
    for (auto _ : state) {
        pipeline.reset();
        pipeline.keepLoupe({file});
        if (!BenchApplication::waitUntil([&] { return !pipeline.loupeImage(file).isNull(); }))
            state.SkipWithError("loupe picture did not arrive");
    }
}
BENCHMARK(BM_LoupeCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stepping to a neighbour the loupe prepared ahead. Target: under 50 ms.
static void BM_LoupePrefetched(benchmark::State &state)
{
    ensureApplication();
    const QStringList &files = Photos::shared().files;
    ImagePipeline pipeline(machine());
    for (auto _ : state) {
        state.PauseTiming();
        pipeline.reset();
        pipeline.keepLoupe({files.at(0), files.at(1), files.at(2)});
        BenchApplication::waitUntil([&] { return !pipeline.loupeImage(files.at(2)).isNull() && !pipeline.loupeImage(files.at(1)).isNull(); });
        state.ResumeTiming();
        pipeline.keepLoupe({files.at(1), files.at(0), files.at(2), files.at(3)});
        const QImage shown = pipeline.loupeImage(files.at(1));
        if (shown.isNull())
            state.SkipWithError("the neighbour was not prepared");
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(BM_LoupePrefetched)->Unit(benchmark::kMillisecond)->UseRealTime();
