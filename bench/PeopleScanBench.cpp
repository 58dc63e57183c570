#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/SplitMix64.h"
#include "KorveloCore/Analysis/TextReader.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Previews/Preview.h"
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"
#include "tests/support/MultiPictureFile.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>

// The people scan of a wedding as the program runs it: the shared scanner reading a project
// of distinct 24-megapixel camera JPEGs with a sensor's grain, each with a camera's
// 1616-pixel preview, three in four of them of people (as most of a wedding's are) and the
// rest a scene with a sign, from a cold cache. Goal: 2,000 photos in 5 minutes on 8 cores. Reported: "msPerPhoto"
// (wall) and "cpuMsPerPhoto", "minutesFor2000" and "ofGoal" (below 1 meets it),
// "minutesFor2000OnEightFreeCores" (the processor time spread over eight idle cores), and
// "ofDecode": the scan's time over that of decoding the same previews on every core in the
// same round, the floor no reading of faces and words goes under. "faces" and "lines"
// found show the scan still finds what the photos hold.

namespace {

constexpr int photos = 24;
constexpr int weddingPhotos = 2000;
constexpr double goalMinutes = 5;
const QSize camera(6000, 4000);

// Real photographs of people: the face samples of the face networks' package and dlib's
// group photo of its examples.
const char faceSamples[] = "/usr/local/share/korvelo-models/face-api-demo/";
const char *const groups[] = {
    "sample1.jpg", "sample2.jpg", "sample3.jpg", "sample4.jpg", "sample5.jpg", "sample6.jpg",
    "/usr/share/doc/libdlib19.1/examples/faces/bald_guys.jpg",
};
// Real photographs, of the desktop's wallpapers, for the scenes with a sign.
const char *const scenes[] = {
    "/usr/share/backgrounds/mate/nature/Aqua.jpg",        "/usr/share/backgrounds/mate/nature/Blinds.jpg",
    "/usr/share/backgrounds/mate/nature/Dune.jpg",        "/usr/share/backgrounds/mate/nature/FreshFlower.jpg",
    "/usr/share/backgrounds/mate/nature/Garden.jpg",      "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg",
    "/usr/share/backgrounds/mate/nature/LadyBird.jpg",    "/usr/share/backgrounds/mate/nature/RainDrops.jpg",
    "/usr/share/backgrounds/mate/nature/Storm.jpg",       "/usr/share/backgrounds/mate/nature/TwoWings.jpg",
    "/usr/share/backgrounds/mate/nature/Wood.jpg",        "/usr/share/backgrounds/mate/nature/YellowFlower.jpg",
    "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg",
};

QImage filled(const QImage &source)
{
    if (source.isNull())
        return {};
    const QImage scaled = source.scaled(camera, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy(QRect(QPoint((scaled.width() - camera.width()) / 2, (scaled.height() - camera.height()) / 2), camera))
        .convertToFormat(QImage::Format_RGB32);
}

// A sign at a reception's door, held up in the middle of the scene.
void paintSign(QImage &scene)
{
    QPainter painter(&scene);
    const QRect sign(1400, 1300, 3200, 1100);
    painter.fillRect(sign, QColor(240, 236, 226));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(260);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(sign, Qt::AlignCenter, QStringLiteral("Welcome to the\nwedding of Anna"));
}

// The `take`th photo of a group: the group as it was shot, mirrored, then framed closer
// (the middle nine tenths), so that no two photos are alike.
QImage groupPhoto(int take)
{
    constexpr int groupCount = int(std::size(groups));
    const QString name = QString::fromLatin1(groups[take % groupCount]);
    QImage shot(name.startsWith(QLatin1Char('/')) ? name : QString::fromLatin1(faceSamples) + name);
    if (shot.isNull())
        return {};
    const int framing = take / groupCount % 3;
    if (framing == 1)
        shot = shot.mirrored(true, false);
    if (framing == 2)
        shot = shot.copy(shot.rect().adjusted(shot.width() / 20, shot.height() / 20, -shot.width() / 20, -shot.height() / 20));
    return filled(shot);
}

// Photo `number`: a group's photo, or one in four a scene with a sign; scenes are mirrored
// on their second and later rounds.
QImage photo(int number)
{
    if (number % 4 != 1)
        return groupPhoto(number - number / 4 - (number % 4 > 1 ? 1 : 0));
    const int sceneNumber = number / 4;
    constexpr int sceneCount = int(std::size(scenes));
    QImage scene = filled(QImage(QString::fromLatin1(scenes[sceneNumber % sceneCount])));
    if ((sceneNumber / sceneCount) % 2 == 1)
        scene = scene.mirrored(true, false);
    if (!scene.isNull())
        paintSign(scene);
    return scene;
}

// The grain of a camera's sensor in a reception's light: photographs enlarged to 24
// megapixels are smoother than a camera's, and made files of 1.3 to 2 MB, quicker to
// decode than the photographer's; with it they are of 5.5 to 6.5 MB.
void addGrain(QImage &picture, int number)
{
    constexpr int spread = 13; // levels each way, in two draws
    SplitMix64 draws(std::uint64_t(number) + 1);
    for (int y = 0; y < picture.height(); ++y) {
        auto *pixel = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x, ++pixel) {
            const std::uint64_t bits = draws.next();
            const auto grain = [&](int channel, int shift) {
                const int noise = int((bits >> shift) % spread) + int((bits >> (shift + 8)) % spread) - (spread - 1);
                return std::clamp(channel + noise, 0, 255);
            };
            *pixel = qRgb(grain(qRed(*pixel), 0), grain(qGreen(*pixel), 16), grain(qBlue(*pixel), 32));
        }
    }
}

// Photo `number` as a camera writes it: the picture with its grain, then its preview in
// the Multi-Picture segment.
QByteArray cameraFile(QImage picture, int number)
{
    addGrain(picture, number);
    const QImage preview = picture.scaled(QSize(1616, 1080), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return MultiPictureFile::withExtraImage(ImageSource::encodeJPEG(picture, 92), ImageSource::encodeJPEG(preview, 85));
}

// The wedding's folder, made once under the benchmarks' disk and kept between runs; empty,
// with `why`, when a photograph is missing or a file can't be written.
QString wedding(QString &why)
{
    const QString folder = BenchDisk::root() + QStringLiteral("/korvelo-grained-wedding-of-people-%1").arg(photos);
    const QString stamp = folder + QStringLiteral("/.made");
    if (QFile::exists(stamp))
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int number = 0; number < photos; ++number) {
        const QImage picture = photo(number);
        QFile file(folder + QStringLiteral("/DSC%1.JPG").arg(number, 5, 10, QLatin1Char('0')));
        if (picture.isNull() || !file.open(QIODevice::WriteOnly) || file.write(cameraFile(picture, number)) < 0) {
            why = QStringLiteral("could not make photo %1: it needs mate-backgrounds, the face samples and dlib's examples").arg(number);
            return {};
        }
    }
    QFile made(stamp);
    return made.open(QIODevice::WriteOnly) ? folder : QString();
}

double cpuSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

void BM_PeopleScanOfAWedding(benchmark::State &state)
{
    // The signs' words are drawn with the desktop's fonts, which need the application.
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    if (qEnvironmentVariableIsEmpty("KV_YUNET"))
        qputenv("KV_YUNET", "/usr/local/share/korvelo-models/face_detection_back_256x256_barracuda.onnx");
    if (qEnvironmentVariableIsEmpty("KV_SFACE"))
        qputenv("KV_SFACE", "/usr/local/share/korvelo-models/face_recognition_model-weights_manifest.json");
    if (!FaceDetector::available() || !TextReader::available()) {
        state.SkipWithError("the face or text model is missing: run scripts/install-deps.sh");
        return;
    }
    QString why;
    Project project;
    project.name = QStringLiteral("Wedding");
    project.folder = wedding(why);
    if (project.folder.isEmpty()) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    const QStringList files = PeopleScanner::photos(project);
    const FaceStore store(project.folder);
    PeopleScanner &scanner = PeopleScanner::shared();

    enum Way { Decode, Scan };
    int round = 0;
    std::array<double, 2> seconds{};
    double cpu = 0;
    for (auto _ : state) {
        const auto ready = [&](std::size_t way) {
            for (const QString &file : files)
                BenchDisk::dropCache(file);
            if (way == Scan)
                QFile::remove(store.filePath());
        };
        const auto run = [&](std::size_t way) {
            if (way == Decode)
                return QtConcurrent::blockingMapped(files, [](const QString &file) {
                           return Preview::load(file, FaceDetector::previewPixels).isNull() ? 0 : 1;
                       }).count(1) == files.size();
            const double before = cpuSeconds();
            scanner.scan(project);
            const bool done = BenchApplication::waitUntil([&] { return !scanner.isRunning(PeopleScanner::folderKey(project)); });
            cpu += cpuSeconds() - before;
            return done;
        };
        if (!BenchTiming::timeInTurn(round++, seconds, ready, run, [](std::size_t) {})) {
            state.SkipWithError("a preview did not load or the scan did not end");
            return;
        }
    }
    const double scanned = double(round) * files.size();
    const double perPhoto = seconds[Scan] / scanned;
    state.counters["msPerPhoto"] = perPhoto * 1000;
    state.counters["cpuMsPerPhoto"] = cpu / scanned * 1000;
    state.counters["minutesFor2000"] = perPhoto * weddingPhotos / 60;
    state.counters["ofGoal"] = perPhoto * weddingPhotos / 60 / goalMinutes;
    state.counters["ofDecode"] = seconds[Scan] / seconds[Decode];
    // The wall time eight free cores would take for the processor time measured: what the
    // goal asks of the scan itself, whatever else the machine runs.
    state.counters["minutesFor2000OnEightFreeCores"] = cpu / scanned * weddingPhotos / 8 / 60;
    int faces = 0, lines = 0;
    for (const PhotoFaces &record : store.load()) {
        faces += int(record.faces.size());
        lines += int(record.text ? record.text->size() : 0);
    }
    state.counters["faces"] = faces;
    state.counters["lines"] = lines;
    double load[1] = {};
    state.counters["load1"] = getloadavg(load, 1) == 1 ? load[0] : -1;
}
BENCHMARK(BM_PeopleScanOfAWedding)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
