#include "Korvelo/Common/Appearance/ImagePixmaps.h"
#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchFrames.h"
#include "bench/BenchPhotos.h"
#include "bench/BenchWidgets.h"

#include <QHash>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <benchmark/benchmark.h>

#include <chrono>
#include <numeric>
#include <vector>

// Scrolling a 50,000-photo contact sheet at 60 frames a second: each frame scrolls, repaints
// the 1600 by 1000 point sheet (about 35 cells) and takes up what arrived. Every cell has a
// thumbnail of its own, decoded from its own file by the real image pipeline on its workers
// (with its copy fitted to the cell), and turned into a pixmap on the main thread when the
// cell is painted, as the sheet's data source does. The promise is under 8 ms a frame.
// A scroll stutters on its slowest frames, not on the typical one, so each benchmark reports
// the 95th percentile of the main thread's CPU time over each frame's 16.7 ms (whatever
// ran there: painting, conversions, arrivals) and of the frame's own wall time, and the
// wall p95's ratio to the 8 ms promise.

namespace {

constexpr int thumbFileCount = 50000;
constexpr QSize thumbSize(400, 267);
constexpr auto frameInterval = std::chrono::microseconds(16667);
// Enough frames that the 95th percentile is not one of the few slowest.
constexpr int scrollFrameCount = 600;

// 50,000 distinct 400-pixel JPEGs, each a different crop of a photograph (every third one
// upright), made once per run on two threads.
const QStringList &thumbFiles()
{
    static const QTemporaryDir folder(BenchDisk::folderTemplate());
    static const QStringList files = [] {
        const QImage photograph = BenchPhotos::natural(QSize(3000, 2000));
        if (photograph.isNull())
            return QStringList();
        QStringList made;
        for (int i = 0; i < thumbFileCount; ++i)
            made.append(folder.filePath(QStringLiteral("KV_%1.JPG").arg(i, 5, 10, QLatin1Char('0'))));
        QThreadPool writers;
        writers.setMaxThreadCount(2);
        std::vector<int> items(thumbFileCount);
        std::iota(items.begin(), items.end(), 0);
        QtConcurrent::blockingMap(&writers, items, [&](int i) {
            const QSize size = i % 3 ? thumbSize : thumbSize.transposed();
            const QPoint corner(i % 2600, (i / 2600) * 80);
            photograph.copy(QRect(corner, size)).save(made.at(i), "JPG", 85);
        });
        return made;
    }();
    return files;
}

// The image pipeline's sources with the disk thumbnail cache left out, so that every
// thumbnail is decoded from its file and nothing is written to the cache.
PictureSources uncachedSources()
{
    PictureSources sources = PictureSources::standard();
    sources.cachedThumb = [](const QString &, const std::optional<QDateTime> &, int, std::optional<int>) { return QImage(); };
    sources.hasCachedThumb = [](const QString &, const std::optional<QDateTime> &, int, std::optional<int>) { return false; };
    sources.storeThumb = [](const QImage &, const QString &, const std::optional<QDateTime> &, int, std::optional<int>) {
        return false;
    };
    sources.cacheApplies = [](const QString &) { return false; };
    return sources;
}

// The sheet's data source as the main window's is for thumbnails: a miss asks the pipeline,
// an arrival repaints its cell, and the pipeline's images become pixmaps once each.
class FileSheet : public GridDataSource
{
public:
    FileSheet(GridView &grid, ImagePipeline &pipeline, bool fitsThumbs)
        : m_grid(grid)
        , m_pipeline(pipeline)
        , m_fitsThumbs(fitsThumbs)
    {
        const QStringList &files = thumbFiles();
        for (int i = 0; i < files.size(); ++i)
            m_items.insert(files.at(i), i);
        pipeline.setOnThumbReady([this](const QString &file) { m_grid.reloadPictures({m_items.value(file)}); });
        grid.onPictureBoxChanged = [this](QSize box) {
            m_fitted.clear();
            m_pipeline.setThumbFit(m_fitsThumbs ? box : QSize());
        };
        QObject::connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, [this] { dropThumbsOutOfView(); });
    }

    int numberOfItems() const override { return int(thumbFiles().size()); }
    void fillCell(int item, PMCellView &cell) override
    {
        cell.name = QStringLiteral("KV_%1.CR3 + JPG").arg(item, 5, 10, QLatin1Char('0'));
        cell.rating = item % 6;
        cell.colorClass = item % 9;
        cell.tagged = item % 4 == 0;
        cell.url = thumbFiles().at(item);
        cell.onRate = [](int, bool) {};
        cell.onTag = [](bool) {};
    }
    QPixmap thumbnail(int item) override
    {
        const QString &file = thumbFiles().at(item);
        const QImage thumb = m_pipeline.thumbImage(file);
        if (thumb.isNull()) {
            m_pipeline.requestThumb(file);
            return {};
        }
        m_thumbs.prune(m_pipeline.thumbCount() + 200, [this](const QString &each) { return m_pipeline.thumbImage(each); });
        return m_thumbs.pixmap(file, thumb, thumb.devicePixelRatio());
    }
    QPixmap fittedThumbnail(int item, QSize pixels, qreal ratio) override
    {
        const QString &file = thumbFiles().at(item);
        const QImage image = m_pipeline.fittedThumbImage(file);
        if (image.isNull() || image.size() != pixels)
            return {};
        m_fitted.prune(m_pipeline.thumbCount() + 200, [this](const QString &each) { return m_pipeline.fittedThumbImage(each); });
        return m_fitted.pixmap(file, image, ratio);
    }

private:
    void dropThumbsOutOfView()
    {
        QSet<QString> keep;
        for (int item : m_grid.visibleItems())
            keep.insert(thumbFiles().at(item));
        m_pipeline.cancelThumbs(keep);
    }

    GridView &m_grid;
    ImagePipeline &m_pipeline;
    bool m_fitsThumbs;
    QHash<QString, int> m_items;
    ImagePixmaps m_thumbs;
    ImagePixmaps m_fitted;
};

void runScroll(benchmark::State &state, int step, bool fitsThumbs = true)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    if (thumbFiles().isEmpty()) {
        state.SkipWithError("the photograph of mate-backgrounds is missing");
        return;
    }
    ImagePipeline pipeline(ImagePipeline::Machine::current(), uncachedSources());
    GridView grid;
    FileSheet sheet(grid, pipeline, fitsThumbs);
    grid.setDataSource(&sheet);
    grid.resize(1600, 1000);
    grid.show();
    grid.fitCells();
    QScrollBar *bar = grid.verticalScrollBar();
    BenchFrames frames;
    auto tick = std::chrono::steady_clock::now();
    double cpuAtTick = BenchFrames::threadCpuMs();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bar->setValue((bar->value() + step) % bar->maximum());
        grid.viewport()->repaint();
        QCoreApplication::processEvents();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall / 1000);
        // Arrivals are taken up as they come until the next frame is due, as the
        // application's event loop does.
        tick += frameInterval;
        const auto now = std::chrono::steady_clock::now();
        if (tick > now)
            BenchApplication::waitUntil([] { return false; },
                                        std::chrono::duration_cast<std::chrono::milliseconds>(tick - now));
        else
            tick = now;
        const double cpuNow = BenchFrames::threadCpuMs();
        frames.add(wall, cpuNow - cpuAtTick);
        cpuAtTick = cpuNow;
    }
    pipeline.reset();
    frames.report(state, 8);
}

// A steady scroll: each frame brings a strip of new cells into view.
void BM_GridScrollFrame(benchmark::State &state)
{
    runScroll(state, 40);
}
BENCHMARK(BM_GridScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(scrollFrameCount)->UseManualTime();

// Dragging the scroller: every frame shows a screen of cells never drawn before.
void BM_GridJumpFrame(benchmark::State &state)
{
    runScroll(state, 1237);
}
BENCHMARK(BM_GridJumpFrame)->Unit(benchmark::kMillisecond)->Iterations(scrollFrameCount)->UseManualTime();

// The same jumps with no fitted copies from the pipeline: every new cell is drawn from its
// full thumbnail, scaled quickly, until the grid's own fitted copy arrives.
void BM_GridJumpFrameUnfitted(benchmark::State &state)
{
    runScroll(state, 1237, false);
}
BENCHMARK(BM_GridJumpFrameUnfitted)->Unit(benchmark::kMillisecond)->Iterations(scrollFrameCount)->UseManualTime();

} // namespace
