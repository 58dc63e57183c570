#include "KorveloCore/Metadata/IPTC.h"

#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// A camera-sized JPEG of about 20 MB: noise compresses badly, as fine detail does.
QString writeLargeJpeg(const QString &path)
{
    QImage image(5600, 3700, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    image.save(path, "JPG", 92);
    return path;
}

} // namespace

// One IPTC edit of a photo that keeps its metadata inside: read the file, patch its
// packet, write the temporary with its flushes, read it back and check it, swap it in.
// The promise is under 100 ms for a 20 MB JPEG on a local disk; run from a folder on
// the disk to be measured.
static void BM_EmbeddedXmpRewrite(benchmark::State &state)
{
    QTemporaryDir dir(QStringLiteral("korvelo-bench-XXXXXX"));
    const QString photo = writeLargeJpeg(dir.filePath(QStringLiteral("IMG_0001.JPG")));
    const QString backups = dir.filePath(QStringLiteral("Sidecar backups"));
    state.counters["file_MB"] = double(QFileInfo(photo).size()) / 1e6;
    IPTC::writeEmbedded({{QStringLiteral("Headline"), IPTC::Value(QStringLiteral("start"))}}, photo, backups); // the safety copy

    std::vector<double> milliseconds;
    qint64 edit = 0;
    for (auto _ : state) {
        const IPTC::Changes changes{{QStringLiteral("Headline"), IPTC::Value(QStringLiteral("Edit %1").arg(++edit))}};
        const auto start = std::chrono::steady_clock::now();
        IPTC::writeEmbedded(changes, photo, backups);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto percentile = [&](double p) { return milliseconds[size_t(p * double(milliseconds.size() - 1))]; };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
}
BENCHMARK(BM_EmbeddedXmpRewrite)->Unit(benchmark::kMillisecond)->Iterations(40);
