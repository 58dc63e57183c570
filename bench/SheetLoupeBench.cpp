#include "Korvelo/SheetChrome/SheetLoupe.h"
#include "bench/BenchImages.h"
#include "bench/BenchWidgets.h"

#include <QImage>
#include <benchmark/benchmark.h>

// Panning a 24-megapixel full image in the loupe: one pan is a small mouse movement and a
// full repaint of a 1600 by 1000 point view. The promise is under 8 ms a pan.

namespace {

// Shows `shown` at the full image's size, puts `full` in its place when given, then pans.
void runPan(benchmark::State &state, const QImage &shown, const QImage &full)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    QWidget window;
    window.resize(1600, 1000);
    SheetLoupe loupe(&window);
    loupe.setGeometry(window.rect());
    window.show();
    loupe.show(shown, QSize(6000, 4000), QPointF(0.3, 0.4));
    if (!full.isNull())
        loupe.replaceImage(full);
    QImage frame(loupe.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        ++step;
        loupe.pan(QPointF(step % 40 < 20 ? 7 : -7, 3 - step % 7));
        loupe.render(&frame);
    }
}

// The full image, one pixel a point.
void BM_SheetLoupePanFullImage(benchmark::State &state)
{
    const QImage full = BenchImages::tiled24MP();
    runPan(state, full.scaled(300, 200), full);
}
BENCHMARK(BM_SheetLoupePanFullImage)->Unit(benchmark::kMillisecond);

// A preview stretched to the full size before the full image arrived.
void BM_SheetLoupePanStretchedPreview(benchmark::State &state)
{
    runPan(state, BenchImages::tiled24MP().scaled(1500, 1000), QImage());
}
BENCHMARK(BM_SheetLoupePanStretchedPreview)->Unit(benchmark::kMillisecond);

} // namespace
