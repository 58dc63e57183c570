#include "KorveloCore/Variables.h"

#include <benchmark/benchmark.h>

// Captions, labels and file names are expanded per photo, often for whole sheets at once.
// Target: at least 100,000 tokens a second (items_per_second below counts tokens).

static void BM_VariableExpansionTokens(benchmark::State &state)
{
    PhotoInfo info;
    info.captureDate = QDateTime(QDate(2024, 5, 8), QTime(14, 3, 7), Qt::UTC);
    info.model = QStringLiteral("ILCE-7M4");
    info.exposure.iso = 400;
    info.exposure.aperture = 2.8;
    info.exposure.shutter = 1.0 / 250;
    Variables::Context context(QStringLiteral("/shoots/105MSDCF/DSC01234.ARW"), info, 3, 2, true);
    context.iptc.insert(QStringLiteral("City"), QStringLiteral("Bonn"));
    // Twelve tokens of the kinds captions and names use most: dates, camera, file parts,
    // IPTC values with fallbacks, modifiers, marks and an alias.
    const QString text = QStringLiteral(
        "{year4}-{mn0}-{day0} {time} {model} {filename:0,4:UC} {caption|no caption} "
        "{city} {frame4} {rating} {shutter} {aperture}");
    const int tokens = 12;
    for (auto _ : state)
        benchmark::DoNotOptimize(Variables::evaluate(text, context));
    state.SetItemsProcessed(state.iterations() * tokens);
}
BENCHMARK(BM_VariableExpansionTokens)->Unit(benchmark::kMicrosecond);
