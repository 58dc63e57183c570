#include "Korvelo/SheetChrome/TimeStrip.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QImage>
#include <benchmark/benchmark.h>

// One full repaint of a 1600-point time strip holding 50,000 capture dates: spread over a
// wedding day (the promise is under 4 ms) and over 25 years (under 16 ms), where there are
// far more bins and hours than pixel columns. `vs_target` is the paint's time over its
// promise.

namespace {

void runPaint(benchmark::State &state, qint64 spanSeconds, double budgetMs)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    constexpr int dates = 50000;
    const QDateTime first = QDateTime::fromString(QStringLiteral("2001-06-13T09:05:00"), Qt::ISODate);
    QList<QDateTime> capture;
    capture.reserve(dates);
    for (qint64 i = 0; i < dates; ++i)
        capture.append(first.addSecs(i * spanSeconds / dates + (i * 7919) % 60));
    TimeStrip strip;
    strip.resize(1600, 34);
    strip.setDates(capture, std::nullopt);
    QImage frame(strip.size(), QImage::Format_ARGB32_Premultiplied);
    double seconds = 0;
    for (auto _ : state)
        seconds += BenchTiming::secondsOf([&] { strip.render(&frame); });
    state.counters["paint_ms"] = seconds * 1000 / double(state.iterations());
    state.counters["vs_target"] = seconds * 1000 / double(state.iterations()) / budgetMs;
}

void BM_TimeStripPaintOneDay(benchmark::State &state)
{
    runPaint(state, 12 * 3600, 4);
}
BENCHMARK(BM_TimeStripPaintOneDay)->Unit(benchmark::kMillisecond);

void BM_TimeStripPaintTwentyFiveYears(benchmark::State &state)
{
    runPaint(state, qint64(25) * 365 * 24 * 3600, 16);
}
BENCHMARK(BM_TimeStripPaintTwentyFiveYears)->Unit(benchmark::kMillisecond);

} // namespace
