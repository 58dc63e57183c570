#include "bench/BenchDisk.h"
#include "bench/BenchImages.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Ingest/ClockSync.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr int cameras = 4;
constexpr int photosPerCamera = 1000;

// One camera's run: a real-sized preview JPEG (1616 by 1080, as cameras embed) linked
// under every name but the last, which is the photo of the clock. Links keep a thousand
// photos within a few megabytes of disk; each camera's files are its own.
ClockSync::Photos cameraRuns(const QDir &folder)
{
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    ClockSync::Photos photos;
    for (int camera = 0; camera < cameras; ++camera) {
        const QString key = QStringLiteral("camera%1").arg(camera);
        const QString plain = folder.filePath(key + QStringLiteral("-plain.jpg"));
        BenchImages::photoLike(QSize(1616, 1080), quint32(camera + 1)).save(plain, "JPEG", 90);
        QImage clock = BenchImages::photoLike(QSize(1616, 1080), quint32(camera + 11));
        const QDateTime last = start.addSecs(photosPerCamera);
        QPainter(&clock).drawImage(QRect(500, 240, 600, 600), ClockSync::qrImage(last.addSecs(30 * camera), true, 600));
        const QString clockShot = folder.filePath(key + QStringLiteral("-clock.jpg"));
        clock.save(clockShot, "JPEG", 90);
        for (int i = 0; i < photosPerCamera; ++i) {
            const QString name = folder.filePath(QStringLiteral("%1-%2.jpg").arg(key).arg(i, 4, 10, QLatin1Char('0')));
            const QString source = i == photosPerCamera - 1 ? clockShot : plain;
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(name).constData()) != 0)
                return {};
            photos[key].append({name, start.addSecs(i + 1)});
        }
    }
    return photos;
}

} // namespace

// Sync Camera Clocks over four cameras of a thousand JPEGs each, every camera's clock its
// last photo: the search on six threads, from a cold cache. The promise: every offset
// found within 3 s (`vs_target` below 1).
static void BM_ClockSearchFourCameras(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const ClockSync::Photos photos = cameraRuns(QDir(dir.path()));
    if (photos.size() != cameras) {
        state.SkipWithError("could not lay out the shoot");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &file : QDir(dir.path()).entryList({QStringLiteral("*-plain.jpg"), QStringLiteral("*-clock.jpg")}))
            BenchDisk::dropCache(dir.filePath(file));
        state.ResumeTiming();
        ClockSync::Shots found;
        seconds += BenchTiming::secondsOf([&] {
            found = ClockSync::search(photos, false, 6, [] { return false; }, {});
        });
        for (auto camera = photos.cbegin(); camera != photos.cend(); ++camera)
            if (!ClockSync::offset(found.value(camera.key()), QTimeZone::utc())) {
                state.SkipWithError("a camera's clock was not found");
                return;
            }
    }
    state.counters["seconds"] = seconds / double(state.iterations());
    state.counters["vs_target"] = seconds / double(state.iterations()) / 3.0;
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
