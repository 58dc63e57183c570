#include "KorveloCore/Media360/DJI360.h"
#include "KorveloCore/Media360/GoPro360.h"
#include "KorveloCore/Media360/Insta360.h"
#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Media360/Theta360.h"
#include "KorveloCore/Previews/Preview.h"
#include "bench/BenchCameraClip.h"
#include "bench/BenchDisk.h"
#include "bench/BenchKeyFrame.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"
#include "tests/support/GpmfItems.h"
#include "tests/support/Insta360Trailer.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/SampleTables.h"
#include "tests/support/TestVideos.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <future>

// Reading 360-degree recordings as the viewer and the thumbnails do, from a cold cache: the
// rig of a 30-minute Insta360 recording under 300 ms, of a 10-minute GoPro MAX recording
// under 100 ms and of a THETA clip under 150 ms; one orientation a drawn frame under 1 µs;
// a 4K clip's poster frame under 60 ms; the thumbnail of a two-track recording under
// 400 ms, its projection under 30 ms; the motion of a recording whose tables are damaged
// given up within 1 s.
namespace {

constexpr int gyroscopeRate = 1000;
constexpr int recordingSeconds = 30 * 60;

QByteArray littleEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(value >> (8 * i));
    return out;
}

// 1.8 million samples (36 MB) of a camera held by hand: a slow turn and a little shake.
QByteArray motionRecord()
{
    QByteArray record;
    record.reserve(qsizetype(gyroscopeRate) * recordingSeconds * 20);
    for (qint64 i = 0; i < qint64(gyroscopeRate) * recordingSeconds; ++i) {
        const quint64 shake = quint64(32768 + 40 * ((i / 7) % 5) - 80);
        record += littleEndian(quint64(i) * 1000, 8);
        record += littleEndian(32768 - 1024, 2) + littleEndian(32768, 2) + littleEndian(32768, 2);
        record += littleEndian(32868, 2) + littleEndian(shake, 2) + littleEndian(32768, 2);
    }
    return record;
}

QByteArray calibration()
{
    QStringList pieces;
    for (int i = 0; i < 40; ++i)
        pieces.append(QString::number(i + 1));
    pieces[0] = "2";
    pieces[17] = pieces[36] = "5760";
    pieces[39] = QString::number(3 << 16);
    return pieces.join('_').toUtf8();
}

QString recording(const QString &folder)
{
    const QString movie = folder + "/movie.mp4";
    QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=5760x32:r=30:d=0.2",
                                 "-c:v", "libx264", "-pix_fmt", "yuv420p", movie});
    QFile file(movie);
    file.open(QIODevice::ReadOnly);
    const QString path = folder + "/VID_20240512_101500_00_007.insv";
    const QByteArray description = Insta360Trailer::textField(2, "Insta360 X4") + Insta360Trailer::textField(54, calibration());
    Insta360Trailer::write(path, {{1, description}, {3, motionRecord()}}, file.readAll());
    return path;
}

} // namespace

static void BM_Insta360RigOf30Minutes(benchmark::State &state)
{
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const QString path = recording(folder.path());
    double seconds = 0;
    for (auto _ : state) {
        BenchDisk::dropCache(path);
        std::optional<PanoRig> rig;
        seconds += BenchTiming::secondsOf([&] { rig = std::async(std::launch::async, [&] { return Insta360::rig({path}); }).get(); });
        if (!rig || !rig->motion)
            state.SkipWithError("no rig with motion");
    }
    state.counters["rig_ms"] = 1000 * seconds / double(state.iterations());
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_Insta360RigOf30Minutes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void BM_PanoMotionAt(benchmark::State &state)
{
    PanoMotion motion;
    for (int i = 0; i < 100 * recordingSeconds; ++i) {
        motion.times.append(i * 0.01);
        motion.orientations.append(glm::angleAxis(i * 0.001f, glm::vec3(0, 1, 0)));
        motion.headings.append(i * 0.001f);
    }
    double t = 0;
    float sum = 0;
    for (auto _ : state) {
        t = t > recordingSeconds ? 0 : t + 0.0173;
        sum += motion.at(t)->heading;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PanoMotionAt)->Unit(benchmark::kNanosecond);

namespace {

template<typename Work> auto offMainThread(Work work)
{
    return std::async(std::launch::async, work).get();
}

// Sensor readings in thousandths about `base`, with a little shake.
QByteArray sensorStream(QByteArrayView key, int count, std::array<int, 3> base)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values += {base[0] + (i * 7) % 40 - 20, base[1] + (i * 13) % 30 - 15, base[2] + (i * 3) % 20 - 10};
    return GpmfItems::nest("STRM", GpmfItems::item("SCAL", 's', 2, 1, GpmfItems::shorts({1000})) + GpmfItems::item(key, 's', 6, count, GpmfItems::shorts(values)));
}

// A GoPro MAX's metadata, one sample a second: gyroscope and accelerometer at 200 Hz,
// gravity at 60 Hz.
QList<QByteArray> goProMetadata(int seconds)
{
    const QByteArray second = GpmfItems::nest("DEVC", sensorStream("GYRO", 200, {30, 10, -20}) + sensorStream("ACCL", 200, {0, -9800, 300})
                                                            + sensorStream("GRAV", 60, {0, -980, 30}));
    return QList<QByteArray>(seconds, second);
}

// A GoPro MAX recording: two 4096 x 1344 tracks from `source` (a filter graph lasting
// `seconds`) and its metadata track.
QString goProRecording(const QString &folder, const QString &source, int seconds, const QStringList &encoding)
{
    const QString path = folder + "/GS010042.360";
    QStringList arguments{"-f", "lavfi", "-i", source, "-f", "lavfi", "-i", source, "-map", "0", "-map", "1"};
    TestVideos::ffmpeg(arguments + encoding + QStringList{"-pix_fmt", "yuv420p", "-f", "mp4", path});
    MovieBoxes::addMetadataTrack(path, "gpmd", goProMetadata(seconds), seconds);
    return path;
}

// H.264 as cameras record it: a key frame every half second at 30 frames a second.
const QStringList cameraEncoding{"-c:v", "libx264", "-preset", "veryfast", "-g", "15"};

// A moving test picture of `size`, three seconds at 30 frames a second.
QString movingPicture(QSize size)
{
    return QStringLiteral("testsrc2=s=%1x%2:r=30:d=3").arg(size.width()).arg(size.height());
}

QString cameraClip(const QString &path, QSize size)
{
    TestVideos::ffmpeg(QStringList{"-f", "lavfi", "-i", movingPicture(size)} + cameraEncoding + QStringList{"-pix_fmt", "yuv420p", "-f", "mp4", path});
    return path;
}

} // namespace

// A 10-minute recording: its 1,200 sample tables' pictures stand in plain grey (a camera's
// would list 36,000), the metadata is as large as a camera writes.
static void BM_GoPro360RigOf10Minutes(benchmark::State &state)
{
    constexpr int seconds = 600;
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const QString path = goProRecording(folder.path(), QStringLiteral("color=c=gray:s=4096x1344:r=1:d=%1").arg(seconds), seconds,
                                        {"-c:v", "libx264", "-preset", "ultrafast"});
    double elapsed = 0;
    for (auto _ : state) {
        BenchDisk::dropCache(path);
        std::optional<PanoRig> rig;
        elapsed += BenchTiming::secondsOf([&] { rig = offMainThread([&] { return GoPro360::rig(path); }); });
        if (!rig || !rig->motion)
            state.SkipWithError("no rig with motion");
    }
    state.counters["rig_ms"] = 1000 * elapsed / double(state.iterations());
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_GoPro360RigOf10Minutes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A THETA clip of 3840 x 1920 known by its maker's box; the rig looks at one small grab.
static void BM_Theta360Rig(benchmark::State &state)
{
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const QString path = cameraClip(folder.filePath("R0010042.MP4"), {3840, 1920});
    MovieBoxes::addUserData(path, "RMKN", QByteArray(32, 'm'));
    double elapsed = 0;
    for (auto _ : state) {
        BenchDisk::dropCache(path);
        std::optional<PanoRig> rig;
        elapsed += BenchTiming::secondsOf([&] { rig = offMainThread([&] { return Theta360::rig(path); }); });
        if (!rig)
            state.SkipWithError("no rig");
    }
    state.counters["rig_ms"] = 1000 * elapsed / double(state.iterations());
    state.counters["target_ms"] = 150;
}
BENCHMARK(BM_Theta360Rig)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

namespace {

// What a clip holds of a picture of itself besides its frames.
enum class HeldPicture { none, cameraThumbnail, cover };

// `clip` as the user has it, in `folder`: the clip itself; a copy with the camera's
// thumbnail beside it, a 160 x 120 JPEG of its first frame as Canon and GoPro cameras
// write one; or a copy whose container holds a 1920 x 1080 JPEG of that frame as its
// cover, as editors and phones write one. The files to read from a cold cache, the clip
// first; empty when ffmpeg failed.
QStringList clipHolding(const QString &clip, HeldPicture held, const QString &folder)
{
    if (held == HeldPicture::none)
        return {clip};
    const QStringList quiet{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    if (held == HeldPicture::cameraThumbnail) {
        const QString copy = folder + "/GOPR0042.MP4";
        const QString thumbnail = folder + "/GOPR0042.THM";
        if (!QFile::copy(clip, copy)
            || !BenchPeer::run("ffmpeg", quiet + QStringList{"-i", clip, "-frames:v", "1", "-vf", "scale=160:120", "-c:v", "mjpeg", "-f", "image2", thumbnail}))
            return {};
        return {copy, thumbnail};
    }
    const QString picture = folder + "/cover.jpg";
    const QString withCover = folder + "/cover.mp4";
    if (!BenchPeer::run("ffmpeg", quiet + QStringList{"-i", clip, "-frames:v", "1", "-vf", "scale=1920:1080", "-q:v", "2", picture})
        || !BenchPeer::run("ffmpeg", quiet + QStringList{"-i", clip, "-i", picture, "-map", "0", "-map", "1", "-c", "copy", "-disposition:v:1",
                                                          "attached_pic", "-f", "mp4", withCover}))
        return {};
    return {withCover};
}

} // namespace

// The picture at 256 pixels of a 4K clip as cameras record it (see BenchCameraClip) in a
// sheet's cell, each way from a cold cache: ours; the floor, libavcodec decoding the key
// frame at one second alone in-process; and ffmpeg taking the same key frame and scaling
// it. Arguments: the codec (0 H.264, 1 HEVC), the frames from one key frame to the next,
// and the picture the clip holds of itself (HeldPicture: 0 none, 1 the camera's
// thumbnail beside it, 2 a cover in its container), which spares ours the key frame.
static void BM_PosterFrameOf4KClip(benchmark::State &state)
{
    QString why;
    const QString clip = BenchCameraClip::made(BenchCameraClip::Codec(state.range(0)), int(state.range(1)), why);
    if (clip.isEmpty())
        return state.SkipWithError(why.toStdString().c_str());
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const QStringList files = clipHolding(clip, HeldPicture(state.range(2)), folder.path());
    if (files.isEmpty())
        return state.SkipWithError("ffmpeg could not add the picture");
    const QString path = files.first();
    const QString peerOutput = folder.filePath("poster.png");
    // Video reading loads with the first video a process opens; that once is shown apart.
    const double moduleLoad = BenchTiming::secondsOf([&] { offMainThread([&] { return MediaFile::open(path) != nullptr; }); });
    constexpr double posterTime = 1.0; // the clips last 3 s
    std::array<double, 3> seconds{};
    qint64 keyFrameBytes = 0;
    int round = 0;
    for (auto _ : state) {
        const bool done = BenchTiming::timeInTurn(
            round++, seconds,
            [&](std::size_t) {
                for (const QString &file : files)
                    BenchDisk::dropCache(file);
            },
            [&](std::size_t way) {
                // The sheet's own way to a cell's picture.
                if (way == 0)
                    return !offMainThread([&] { return Preview::load(path, 256, std::nullopt, true); }).isNull();
                // On a fresh thread as ours: its decoder buffers are faulted in afresh,
                // half as much again as decoding an HEVC key frame here, where the main
                // thread's heap would keep them from one round to the next.
                if (way == 1)
                    return (keyFrameBytes = offMainThread([&] { return BenchKeyFrame::decode(path, posterTime); })) > 0;
                return bool(BenchPeer::run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-noaccurate_seek", "-ss",
                                                      QString::number(posterTime), "-i", path, "-frames:v", "1", "-vf", "scale=256:-2", peerOutput}));
            },
            [](std::size_t) {});
        if (!done)
            state.SkipWithError("no poster frame");
    }
    state.counters["poster_ms"] = 1000 * seconds[0] / double(state.iterations());
    state.counters["floor_ms"] = 1000 * seconds[1] / double(state.iterations());
    state.counters["ffmpeg_ms"] = 1000 * seconds[2] / double(state.iterations());
    state.counters["ratio_vs_floor"] = seconds[0] / seconds[1];
    state.counters["ratio_vs_ffmpeg"] = seconds[0] / seconds[2];
    state.counters["key_frame_kb"] = double(keyFrameBytes) / 1000;
    state.counters["first_open_ms"] = 1000 * moduleLoad;
    state.counters["target_ms"] = 60;
}
BENCHMARK(BM_PosterFrameOf4KClip)
    ->ArgNames({"hevc", "gop", "held"})
    ->Args({0, 15, 0})
    ->Args({0, 60, 0})
    ->Args({1, 15, 0})
    ->Args({0, 15, 1})
    ->Args({0, 15, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The 1536 x 1024 thumbnail of a GoPro MAX recording from a cold cache, and its projection
// alone: the view drawn from the two pictures already in hand.
static void BM_ThumbnailOfTwoTrackRecording(benchmark::State &state)
{
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const QString path = goProRecording(folder.path(), movingPicture({4096, 1344}), 3, cameraEncoding);
    const std::optional<PanoRig> rig = offMainThread([&] { return PanoRig::rig({path}); });
    if (!rig) {
        state.SkipWithError("no rig");
        return;
    }
    QList<QImage> pictures;
    QList<QSize> natural;
    offMainThread([&] {
        const std::unique_ptr<MediaFile> file = MediaFile::open(path);
        for (qsizetype track : {0, 1}) {
            pictures.append(file->frame(track, 1.0, MediaFile::Seek::exact, QSize(1536, 1536)));
            natural.append(file->videoTracks().at(track).naturalSize);
        }
        return true;
    });
    double cold = 0;
    double projection = 0;
    for (auto _ : state) {
        BenchDisk::dropCache(path);
        QImage thumbnail;
        cold += BenchTiming::secondsOf([&] { thumbnail = offMainThread([&] { return PanoRig::thumbnail({path}, 1536); }); });
        if (thumbnail.size() != QSize(1536, 1024))
            state.SkipWithError("no thumbnail");
        projection += BenchTiming::secondsOf([&] { offMainThread([&] { return rig->viewOf(pictures, natural, 1536); }); });
    }
    state.counters["thumbnail_ms"] = 1000 * cold / double(state.iterations());
    state.counters["projection_ms"] = 1000 * projection / double(state.iterations());
    state.counters["target_ms"] = 400;
    state.counters["projection_target_ms"] = 30;
}
BENCHMARK(BM_ThumbnailOfTwoTrackRecording)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A GoPro MAX or DJI recording whose one chunk claims 2^32 - 1 samples of 16 bytes: the
// readers stop at the most a real recording holds, whether the file is 256 MB or 5 GB.
static void BM_MotionOfADamagedTrack(benchmark::State &state)
{
    const bool dji = state.range(0) == 1;
    const qint64 size = state.range(1) << 20;
    QTemporaryDir folder(BenchDisk::folderTemplate());
    const QString path = folder.filePath(dji ? "damaged.osv" : "damaged.360");
    SampleTables::writeDamagedMotionTrack(path, dji ? "djmd" : "gpmd", size);
    double elapsed = 0;
    for (auto _ : state) {
        BenchDisk::dropCache(path);
        elapsed += BenchTiming::secondsOf([&] {
            offMainThread([&] { return dji ? DJI360::attitudeMotion(path, glm::mat3(1)) : GoPro360::gyroMotion(path, glm::mat3(1)); });
        });
    }
    state.SetLabel(QStringLiteral("%1, %2 MB").arg(dji ? "DJI" : "GoPro").arg(size >> 20).toStdString());
    state.counters["read_ms"] = 1000 * elapsed / double(state.iterations());
    state.counters["target_ms"] = 1000;
}
BENCHMARK(BM_MotionOfADamagedTrack)
    ->ArgsProduct({{0, 1}, {256, 5 << 10}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
