#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"
#include "KorveloCore/Analysis/TextReader.h"
#include "bench/BenchWidgets.h"
#include "tests/support/GroupBackRow.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>

// A 2048-pixel preview of a crowd of ten: its faces (boxes and points, then with their
// embeddings) under 300 ms on one core (taskset -c 0); a slide's words under 1.5 s. Reported:
// "milliseconds" and what was found. The faces of a group's back row, 24 to 40 pixels wide,
// are timed the same way: each needs a closer look of its own.

namespace {

// Where the install script puts the network and the photos; the benchmark runs from
// anywhere, so it names the network itself.
const char models[] = "/usr/local/share/korvelo-models/";
const char samples[] = "/usr/local/share/korvelo-models/face-api-demo/";

// The faces a person counts in the crowd.
constexpr int crowdFaces = 10;
// The faces found in the back row: its twenty and two neighbours' faces cut by the edges
// of their crops.
constexpr int backRowFound = GroupBackRow::faces + 2;

// A 4:3 preview of three group photos, each fitted to a quarter of the picture keeping its
// shape, on grey: the three and three faces of two photos above, the four of a third below
// in the middle, each face about 90 to 125 pixels wide.
QImage crowd()
{
    const struct
    {
        const char *name;
        QPoint cell;
    } photos[] = {{"sample2.jpg", {0, 0}}, {"sample3.jpg", {1024, 0}}, {"sample4.jpg", {512, 768}}};
    QImage picture(2048, 1536, QImage::Format_RGB32);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    for (const auto &photo : photos) {
        const QImage read(QString::fromLatin1(samples) + QLatin1String(photo.name));
        if (read.isNull())
            return {};
        const QImage fitted = read.scaled(1024, 768, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(photo.cell + QPoint((1024 - fitted.width()) / 2, (768 - fitted.height()) / 2), fitted);
    }
    return picture;
}

void nameTheNetworks()
{
    if (qEnvironmentVariableIsEmpty("KV_YUNET"))
        qputenv("KV_YUNET", QByteArray(models) + "face_detection_back_256x256_barracuda.onnx");
    if (qEnvironmentVariableIsEmpty("KV_SFACE"))
        qputenv("KV_SFACE", QByteArray(models) + "face_recognition_model-weights_manifest.json");
}

// Times the finding of the picture's faces ("milliseconds", "faces"); the run is skipped
// when they are not `expected` in number.
void timeFacesFound(benchmark::State &state, const QImage &picture, qsizetype expected)
{
    nameTheNetworks();
    if (picture.isNull() || !FaceDetector::available()) {
        state.SkipWithError("the face model or the face samples are missing: run scripts/install-deps.sh");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QList<FaceDetector::Face> faces = FaceDetector::find(picture, FaceDetector::minimumScore);
        state.counters["milliseconds"] = double(clock.nsecsElapsed()) / 1e6;
        state.counters["faces"] = double(faces.size());
        if (faces.size() != expected) {
            state.SkipWithError("the picture's faces were not all found, or patterns that are no faces were");
            break;
        }
    }
}

void BM_FacesOfACrowd(benchmark::State &state)
{
    timeFacesFound(state, crowd(), crowdFaces);
}
BENCHMARK(BM_FacesOfACrowd)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FacesOfABackRow(benchmark::State &state)
{
    QList<QRectF> drawn;
    timeFacesFound(state, GroupBackRow::picture(drawn), backRowFound);
}
BENCHMARK(BM_FacesOfABackRow)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IdentifiedFacesOfACrowd(benchmark::State &state)
{
    nameTheNetworks();
    const QImage picture = crowd();
    if (picture.isNull() || !FaceDetector::available() || !FaceID::available()) {
        state.SkipWithError("a face model or the face samples are missing: run scripts/install-deps.sh");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QList<IdentifiedFace> faces = FaceID::identify(picture);
        state.counters["milliseconds"] = double(clock.nsecsElapsed()) / 1e6;
        state.counters["faces"] = double(faces.size());
        const auto embeddings = std::count_if(faces.cbegin(), faces.cend(), [](const IdentifiedFace &face) { return face.embedding.has_value(); });
        state.counters["embeddings"] = double(embeddings);
        if (faces.size() != crowdFaces || embeddings != crowdFaces) {
            state.SkipWithError("the crowd's faces were not all found and identified, or patterns that are no faces were");
            break;
        }
    }
}
BENCHMARK(BM_IdentifiedFacesOfACrowd)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WordsOfASlide(benchmark::State &state)
{
    // Text is drawn with the desktop's fonts, which need the application.
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    QImage slide(2048, 1365, QImage::Format_RGB32);
    slide.fill(QColor(235, 232, 225));
    {
        QPainter painter(&slide);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(90);
        painter.setFont(font);
        painter.drawText(150, 300, QStringLiteral("Welcome to the wedding of"));
        painter.drawText(150, 500, QStringLiteral("Anna and Tomas"));
    }
    if (!TextReader::available()) {
        state.SkipWithError("the English text model is missing: run scripts/install-deps.sh");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QList<StoredText> lines = TextReader::read(slide);
        state.counters["milliseconds"] = double(clock.nsecsElapsed()) / 1e6;
        state.counters["lines"] = double(lines.size());
    }
}
BENCHMARK(BM_WordsOfASlide)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
