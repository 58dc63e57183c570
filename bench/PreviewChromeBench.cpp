#include "Korvelo/PreviewWindow/HistogramView.h"
#include "Korvelo/PreviewWindow/PreviewProgress.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "bench/BenchWidgets.h"

#include <QLabel>
#include <QPainter>
#include <benchmark/benchmark.h>

// Stepping through photos at 15 a second in the preview window: each step moves the
// strip's current row, the progress line, the info text, the zoom read-out and the
// histogram's request, and then the window repaints what changed, as its event loop does
// between two steps. The promise is under 4 ms of main-thread work a step. Counting a 1,600-pixel preview's histogram on
// its queue: under 5 ms.

namespace {

QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < size.height(); y += 40)
        for (int x = 0; x < size.width(); x += 40)
            painter.fillRect(x, y, 40, 40, QColor::fromHsv((x + y) / 8 % 360, 140, 60 + (x * y) % 190));
    return image;
}

QList<PreviewStripItem> rows(int count)
{
    QList<PreviewStripItem> made;
    for (int i = 0; i < count; ++i)
        made.append({QStringLiteral("/photos/IMG_%1.CR3").arg(i), QStringLiteral("IMG_%1.CR3").arg(i), i % 6,
                     i % 9, i % 3 == 0, 1 + i % 4, i % 5});
    return made;
}

void BM_PreviewChromeStep(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    PreviewWindow window;
    window.resize(1500, 940);
    window.show();
    const QImage thumbnail = picture({256, 170});
    window.strip()->image = [&](const QString &) { return std::optional<QImage>(thumbnail); };
    window.strip()->setItems(rows(2000));
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        ++step;
        window.strip()->setCurrent(step % 2000);
        window.progress()->set(step % 2000 + 1, 2000, QStringLiteral("%1 min left").arg(step % 60));
        window.side()->info()->setText(QStringLiteral("IMG_%1.CR3\n1/250 s  f/2.8  ISO 800\n85 mm").arg(step));
        window.side()->showAmount(step % 2 ? 1.0 : 0.5);
        window.side()->histogram()->show(thumbnail);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PreviewChromeStep)->Unit(benchmark::kMillisecond);

void BM_HistogramOf1600PixelPreview(benchmark::State &state)
{
    const QImage preview = picture({1600, 1067});
    for (auto _ : state)
        benchmark::DoNotOptimize(HistogramView::compute(preview));
}
BENCHMARK(BM_HistogramOf1600PixelPreview)->Unit(benchmark::kMillisecond);

} // namespace
