// Space Saver's automatic run against an encoder at the same look: on each natural
// photograph, Space Saver's output is scored with SSIMULACRA 2 against the camera's file,
// and cjpeg's quality searched by bisection for the same score from the same pixels.
#include "bench/BenchPeer.h"
#include "bench/BenchScores.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Photographs cameras took (each keeps its camera's Exif), from Debian's mate-backgrounds.
const char *const photographs[] = {
    "/usr/share/backgrounds/mate/abstract/Elephants_3840x2160.jpg", "/usr/share/backgrounds/mate/nature/Blinds.jpg",
    "/usr/share/backgrounds/mate/nature/Dune.jpg",                  "/usr/share/backgrounds/mate/nature/Storm.jpg",
    "/usr/share/backgrounds/mate/nature/Wood.jpg",
};

// One of cjpeg's encodings of the pixels: its quality, size and score.
struct Encoding
{
    int quality = 0;
    qint64 bytes = 0;
    double score = 0;
};

// cjpeg's progressive, optimised encoding of `pixels` (a PPM file) at `quality`, in the
// chroma sampling of the camera's file, scored against `reference`; none when it failed.
std::optional<Encoding> cjpeg(const QString &pixels, const QImage &reference, int quality, const QString &output)
{
    if (!BenchPeer::run(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QString::number(quality), QStringLiteral("-sample"),
                                                  QStringLiteral("2x2"), QStringLiteral("-optimize"), QStringLiteral("-progressive"),
                                                  QStringLiteral("-outfile"), output, pixels}))
        return std::nullopt;
    const QImage decoded(output);
    if (decoded.size() != reference.size())
        return std::nullopt;
    return Encoding{quality, QFileInfo(output).size(), BenchScores::ssimulacra2(reference, decoded)};
}

// cjpeg's bytes at `score`: its lowest quality that reaches the score found by bisection,
// the bytes taken on the line between it and the quality below it to the score itself.
std::optional<double> cjpegBytesAt(double score, const QString &pixels, const QImage &reference, const QString &output)
{
    std::optional<Encoding> below = cjpeg(pixels, reference, 1, output);
    std::optional<Encoding> above = cjpeg(pixels, reference, 100, output);
    if (!below || !above || above->score < score)
        return std::nullopt;
    if (below->score >= score)
        return double(below->bytes);
    while (above->quality - below->quality > 1) {
        const std::optional<Encoding> middle = cjpeg(pixels, reference, (below->quality + above->quality) / 2, output);
        if (!middle)
            return std::nullopt;
        (middle->score >= score ? above : below) = middle;
    }
    const double share = above->score > below->score ? (score - below->score) / (above->score - below->score) : 1;
    return double(below->bytes) + share * double(above->bytes - below->bytes);
}

} // namespace

// Each photograph's pixels encoded at quality 92 as a camera's file (about 3 to 8 MB of
// JPEG); Space Saver's automatic run writes its smaller copy, decoded and scored against
// the camera's file decoded; cjpeg encodes the camera's file decoded, at the score Space
// Saver's copy reached. `cjpeg_vs_ours` is cjpeg's bytes over Space Saver's at that score:
// above 1, Space Saver's copy is the smaller at the same look. The promise: at least 1 on
// every photograph (`cjpeg_vs_ours_min`).
static void BM_SpaceSaverVsCjpegAtEqualScore(benchmark::State &state)
{
    std::vector<double> ratios;
    double scores = 0;
    for (auto _ : state) {
        ratios.clear();
        scores = 0;
        for (const char *photograph : photographs) {
            const QImage picture(QString::fromLatin1(photograph));
            if (picture.isNull()) {
                state.SkipWithError("a photograph of mate-backgrounds is missing");
                return;
            }
            const QTemporaryDir dir;
            const QString camera = dir.filePath(QStringLiteral("DSC00001.JPG"));
            QFile cameraFile(camera);
            if (!cameraFile.open(QIODevice::WriteOnly) || cameraFile.write(ImageSource::encodeJPEG(picture, 92)) < 0) {
                state.SkipWithError("could not write the camera's file");
                return;
            }
            cameraFile.close();
            const SpaceSaver::Result saved = SpaceSaver::process(camera, dir.filePath(QStringLiteral("saved.jpg")), {});
            const QImage reference(camera);
            const QString pixels = dir.filePath(QStringLiteral("pixels.ppm"));
            if (!saved.output || saved.after >= saved.before || !reference.save(pixels, "PPM")) {
                state.SkipWithError("Space Saver made no smaller copy");
                return;
            }
            const double score = BenchScores::ssimulacra2(reference, QImage(*saved.output));
            const std::optional<double> peer = cjpegBytesAt(score, pixels, reference, dir.filePath(QStringLiteral("cjpeg.jpg")));
            if (!peer) {
                state.SkipWithError("cjpeg failed or never reached the score");
                return;
            }
            ratios.push_back(*peer / double(saved.after));
            scores += score;
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["photographs"] = double(ratios.size());
    state.counters["mean_score"] = scores / double(ratios.size());
    state.counters["cjpeg_vs_ours_min"] = ratios.front();
    state.counters["cjpeg_vs_ours_median"] = ratios[ratios.size() / 2];
    state.counters["cjpeg_vs_ours_max"] = ratios.back();
}
BENCHMARK(BM_SpaceSaverVsCjpegAtEqualScore)->Unit(benchmark::kSecond)->Iterations(1);
