#include "bench/BenchCameraShoot.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "KorveloCore/Previews/CameraJpeg.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int cameras = 4;
constexpr int photosPerCamera = 1000;
// What the search reads of every camera's run: its first and last photos.
constexpr int endPhotos = 40;
constexpr int endsPerCamera = 2 * endPhotos;
constexpr int middlePerCamera = photosPerCamera - endsPerCamera;
// The ingest's and the Sync Camera Clocks window's workers.
constexpr int threads = 6;
// The segments before a camera JPEG's first scan, with room to spare: what a reader of its
// head takes in one go.
constexpr qint64 keptHead = 64 * 1024;
const QDateTime firstShot(QDate(2026, 6, 13), QTime(14, 0), QTimeZone::utc());

// The shoot's file of camera `camera`'s photo `photo` (in time order): the ends of every
// run are whole files, the middles keep their heads alone (BenchCameraShoot), which the
// search never reads once the newest photo showed the clock.
int fileOf(int camera, int photo)
{
    if (photo < endPhotos)
        return camera * endsPerCamera + photo;
    if (photo >= photosPerCamera - endPhotos)
        return camera * endsPerCamera + photo - (photosPerCamera - endsPerCamera);
    return cameras * endsPerCamera + camera * middlePerCamera + photo - endPhotos;
}

QDateTime shotAt(int photo)
{
    return firstShot.addSecs(photo);
}

// Every camera's last photo is of the clock, each camera's clock 30 s further out.
BenchCameraShoot::Insets clockCodes()
{
    BenchCameraShoot::Insets codes;
    for (int camera = 0; camera < cameras; ++camera)
        codes.insert(fileOf(camera, photosPerCamera - 1),
                     ClockSync::qrImage(shotAt(photosPerCamera - 1).addSecs(30 * camera), true, 600));
    return codes;
}

ClockSync::Photos cameraRuns(const BenchCameraShoot::Shoot &shoot)
{
    ClockSync::Photos photos;
    for (int camera = 0; camera < cameras; ++camera)
        for (int photo = 0; photo < photosPerCamera; ++photo)
            photos[QStringLiteral("camera%1").arg(camera)].append({shoot.files[fileOf(camera, photo)], shotAt(photo)});
    return photos;
}

// Where a file's largest embedded preview lies: the same place in every file made from one
// template, so the floor need not look for it.
struct PreviewPlace
{
    qint64 offset = 0;
    qint64 size = 0;
};

std::optional<PreviewPlace> previewPlace(const QString &path)
{
    const std::optional<CameraJpeg::Contents> contents = CameraJpeg::read(path);
    QFile file(path);
    if (!contents || contents->previews.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray &preview = contents->previews.last().jpeg;
    const qint64 offset = file.readAll().indexOf(preview);
    if (offset < 0)
        return std::nullopt;
    return PreviewPlace{offset, preview.size()};
}

QByteArray readAt(QFile &file, qint64 offset, qint64 size)
{
    return file.seek(offset) ? file.read(size) : QByteArray();
}

// The least a search must do for a photo it examines: read the file's head (where its
// capture time and the preview's place are), then the preview, decode its brightness
// alone, and look for the code in it.
std::optional<ClockSync::Reading> floorRead(const QString &path, const PreviewPlace &place)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || readAt(file, 0, keptHead).size() != keptHead)
        return std::nullopt;
    const QByteArray jpeg = readAt(file, place.offset, place.size);
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    const auto *data = reinterpret_cast<const unsigned char *>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
        return std::nullopt;
    QImage grey(width, height, QImage::Format_Grayscale8);
    if (tjDecompress2(handle.get(), data, size, grey.bits(), width, int(grey.bytesPerLine()), height, TJPF_GRAY,
                      TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE | TJFLAG_LIMITSCANS)
        != 0)
        return std::nullopt;
    return ClockSync::readClock(grey);
}

// The floor: every photo the search must examine (each camera's ends, as no camera has
// three clock shots), on as many threads; the number of clock shots read.
int floorSearch(const QList<ClockSync::Look> &ends, const QHash<QString, PreviewPlace> &places)
{
    std::atomic<int> next = 0, found = 0;
    std::vector<std::jthread> workers;
    for (int worker = 0; worker < threads; ++worker)
        workers.emplace_back([&] {
            for (int at = next++; at < ends.size(); at = next++)
                found += floorRead(ends[at].photo.path, places.value(ends[at].photo.path)).has_value();
        });
    workers.clear();
    return found;
}

} // namespace

// Sync Camera Clocks over four cameras of a thousand camera JPEGs each (24 MP, each its own
// file, cold), every camera's clock its last photo: the search on six threads, against the
// floor of the same photos' previews read and decoded bare, in turns. The promise: every
// offset found within 3 s (`vs_target` below 1).
static void BM_ClockSearchFourCameras(benchmark::State &state)
{
    QString why;
    const std::optional<BenchCameraShoot::Shoot> shoot =
        BenchCameraShoot::made(cameras * photosPerCamera, cameras * endsPerCamera, keptHead, why, clockCodes());
    if (!shoot) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    const ClockSync::Photos photos = cameraRuns(*shoot);
    const QList<ClockSync::Look> ends = ClockSync::searchOrder(photos, true);
    const std::optional<PreviewPlace> plain = previewPlace(shoot->files.first());
    if (!plain) {
        state.SkipWithError("no preview in the shoot's photos");
        return;
    }
    QHash<QString, PreviewPlace> places;
    for (const ClockSync::Look &end : ends)
        places.insert(end.photo.path, *plain);
    for (int clock : clockCodes().keys())
        places.insert(shoot->files[clock], previewPlace(shoot->files[clock]).value_or(PreviewPlace()));
    std::array<double, 2> seconds = {};
    QStringList middlesRead;
    int round = 0;
    for (auto _ : state) {
        const bool done = BenchTiming::timeInTurn(
            round++, seconds, [&](std::size_t) { BenchCameraShoot::dropCache(*shoot); },
            [&](std::size_t way) {
                if (way == 1)
                    return floorSearch(ends, places) == cameras;
                const ClockSync::Shots found = ClockSync::search(photos, false, threads, [] { return false; }, {});
                return std::all_of(photos.keyBegin(), photos.keyEnd(), [&](const QString &camera) {
                    return ClockSync::offset(found.value(camera), QTimeZone::utc()).has_value();
                });
            },
            [&](std::size_t way) {
                if (way == 0)
                    middlesRead += BenchCameraShoot::leftOutReached(*shoot);
            });
        if (!done) {
            state.SkipWithError("a camera's clock was not found");
            return;
        }
    }
    if (!middlesRead.isEmpty()) {
        state.SkipWithError(("the search read a middle photo: " + middlesRead.first()).toStdString().c_str());
        return;
    }
    const double ours = seconds[0] / double(state.iterations());
    state.counters["seconds"] = ours;
    state.counters["floor_seconds"] = seconds[1] / double(state.iterations());
    state.counters["vs_floor"] = seconds[0] / seconds[1];
    state.counters["vs_target"] = ours / 3.0;
}
BENCHMARK(BM_ClockSearchFourCameras)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One frame of the clock window with hundredths on: the 1,050-pixel code made for this
// millisecond and drawn without smoothing. The promise: under 8 ms a frame.
static void BM_ClockCodeFrame(benchmark::State &state)
{
    QImage frame(1200, 1200, QImage::Format_ARGB32_Premultiplied);
    double seconds = 0;
    for (auto _ : state) {
        seconds += BenchTiming::secondsOf([&] {
            const QImage code = ClockSync::qrImage(QDateTime::currentDateTimeUtc(), true, 1051);
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.fillRect(frame.rect(), Qt::white);
            painter.drawImage(QRectF(42, 42, 526, 526), code);
        });
    }
    state.counters["ms_per_frame"] = 1000 * seconds / double(state.iterations());
    state.counters["vs_target"] = 1000 * seconds / double(state.iterations()) / 8.0;
}
BENCHMARK(BM_ClockCodeFrame)->Unit(benchmark::kMillisecond);
