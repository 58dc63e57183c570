#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "bench/BenchWidgets.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Scrolling a 50,000-photo contact sheet with every thumbnail already in memory: one frame
// is one full repaint of a 1600 by 1000 point sheet (about 35 cells) after the scroll moved,
// in the new look with its backdrop and shadows. The promise is under 8 ms a frame.
// Thumbnails are fitted to their cells on worker threads, so a frame's time is the main
// thread's: painting, plus taking up the fitted copies that arrived.
// A scroll stutters on its slowest frames, not on the typical one, so each benchmark reports
// the 50th, 95th and 99th percentiles of its frames besides the mean.

namespace {

constexpr int photos = 50000;

class BenchSheet : public GridDataSource
{
public:
    BenchSheet()
    {
        // A few dozen distinct 400-pixel thumbnails, as the image pipeline hands them over.
        for (int i = 0; i < 48; ++i) {
            QImage image(i % 3 ? QSize(400, 267) : QSize(267, 400), QImage::Format_RGB32);
            QPainter painter(&image);
            painter.fillRect(image.rect(), QColor::fromHsv(i * 7 % 360, 120, 200));
            painter.setPen(Qt::white);
            painter.drawEllipse(image.rect().adjusted(40, 40, -40, -40));
            painter.end();
            thumbs.append(QPixmap::fromImage(image));
        }
    }

    int numberOfItems() const override { return photos; }
    void fillCell(int item, PMCellView &cell) override
    {
        cell.name = QStringLiteral("KV_%1.CR3 + JPG").arg(item, 5, 10, QLatin1Char('0'));
        cell.rating = item % 6;
        cell.colorClass = item % 9;
        cell.tagged = item % 4 == 0;
        cell.url = QStringLiteral("/media/card/DCIM/KV_%1.CR3").arg(item);
        cell.onRate = [](int, bool) {};
        cell.onTag = [](bool) {};
    }
    QPixmap thumbnail(int item) override { return thumbs.at(item % thumbs.size()); }
    // The image pipeline makes the fitted copy on its worker as it loads each thumbnail;
    // here each distinct thumbnail's copy is made once, on first ask.
    QPixmap fittedThumbnail(int item, QSize pixels, qreal ratio) override
    {
        if (!handsFitted)
            return {};
        QPixmap &copy = fitted[item % thumbs.size()];
        if (copy.size() != pixels || copy.devicePixelRatio() != ratio) {
            copy = QPixmap::fromImage(thumbnail(item).toImage().scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            copy.setDevicePixelRatio(ratio);
        }
        return copy;
    }

    QList<QPixmap> thumbs;
    QHash<int, QPixmap> fitted;
    bool handsFitted = true;
};

void runScroll(benchmark::State &state, int step, bool handsFitted = true)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    BenchSheet sheet;
    sheet.handsFitted = handsFitted;
    GridView grid;
    grid.setDataSource(&sheet);
    grid.resize(1600, 1000);
    grid.show();
    grid.fitCells();
    QScrollBar *bar = grid.verticalScrollBar();
    std::vector<double> milliseconds;
    milliseconds.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bar->setValue((bar->value() + step) % bar->maximum());
        grid.viewport()->repaint();
        // Fitted thumbnails made on workers meanwhile land between frames, as in the app.
        QCoreApplication::processEvents();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto percentile = [&](double p) { return milliseconds[size_t(p * double(milliseconds.size() - 1))]; };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
    state.counters["p99_ms"] = percentile(0.99);
}

// A steady scroll: each frame brings a strip of new cells into view.
void BM_GridScrollFrame(benchmark::State &state)
{
    runScroll(state, 40);
}
// Enough frames that the 99th percentile is not the single slowest one.
constexpr int frames = 600;

BENCHMARK(BM_GridScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(frames);

// Dragging the scroller: every frame shows a screen of cells never drawn before.
void BM_GridJumpFrame(benchmark::State &state)
{
    runScroll(state, 1237);
}
BENCHMARK(BM_GridJumpFrame)->Unit(benchmark::kMillisecond)->Iterations(frames);

// The same jumps with thumbnails handed over only at full size: every new cell is drawn from
// its full thumbnail, scaled quickly, until the grid's own fitted copy arrives.
void BM_GridJumpFrameUnfitted(benchmark::State &state)
{
    runScroll(state, 1237, false);
}
BENCHMARK(BM_GridJumpFrameUnfitted)->Unit(benchmark::kMillisecond)->Iterations(frames);

} // namespace
