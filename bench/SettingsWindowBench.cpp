#include "Korvelo/SettingsWindow/PreferencesView.h"
#include "bench/BenchWidgets.h"

#include <QImage>
#include <benchmark/benchmark.h>

// Opening the settings window until its first frame is painted (the promise is under
// 300 ms), and one keystroke in its search field: the result list and the sidebar's dimming
// brought up to date and painted (under 16 ms).

namespace {

void BM_SettingsWindowFirstPaint(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    QImage frame(QSize(920, 620), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PreferencesView view;
        view.resize(920, 620);
        view.render(&frame);
    }
}
BENCHMARK(BM_SettingsWindowFirstPaint)->Unit(benchmark::kMillisecond);

void BM_SettingsSearchKeystroke(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    PreferencesView view;
    view.resize(920, 620);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&frame);
    // "c" finds the most rows of any one letter, "ca" fewer: every keystroke changes the list.
    const QStringList typed = {QStringLiteral("c"), QStringLiteral("ca")};
    int next = 0;
    for (auto _ : state) {
        view.setSearch(typed.at(next));
        next = 1 - next;
        view.render(&frame);
    }
}
BENCHMARK(BM_SettingsSearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
