#include "KorveloCore/Metadata/XMP.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// One culling keystroke as it reaches the disk: read the sidecar, patch the cull fields,
// check the packet, write it atomically with its flushes. The promise is a 95th percentile
// under 5 ms on a local disk; run from a folder on the disk to be measured.
static void BM_XmpCullingWrite(benchmark::State &state)
{
    QTemporaryDir dir(QStringLiteral("korvelo-bench-XXXXXX"));
    const QString sidecar = dir.filePath(QStringLiteral("IMG_0001.XMP"));
    const QString backups = dir.filePath(QStringLiteral("Sidecar backups"));
    const ColorClasses classes = ColorClasses::pm6Qel();
    XMP::write({1, 1, false}, sidecar, QStringLiteral("000001"), classes, backups);

    std::vector<double> milliseconds;
    qint64 keystroke = 0;
    for (auto _ : state) {
        ++keystroke;
        const XMP::Fields fields{1 + keystroke % 5, keystroke % 9, keystroke % 2 == 0};
        const auto start = std::chrono::steady_clock::now();
        XMP::write(fields, sidecar, QStringLiteral("000001"), classes, backups);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto percentile = [&](double p) { return milliseconds[size_t(p * double(milliseconds.size() - 1))]; };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
}
BENCHMARK(BM_XmpCullingWrite)->Unit(benchmark::kMillisecond)->Iterations(400);
