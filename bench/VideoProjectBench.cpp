#include "bench/BenchCameraClip.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Ingest/Cards/VideoClock.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <functional>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// A 1080p H.264 clip with sound, a timecode track and a recording time, as cameras write.
bool makeClip(const QString &path, int seconds)
{
    const QString length = QString::number(seconds);
    return BenchPeer::run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=" + length, "-f",
                                     "lavfi", "-i", "sine=d=" + length, "-c:v", "libx264", "-preset", "ultrafast", "-crf", "30",
                                     "-g", "50", "-c:a", "aac", "-timecode", "10:00:00:00", "-metadata",
                                     "creation_time=2024-05-01T08:00:00Z", path})
        .has_value();
}

// `count` names of one clip in `folder`, each made by `make(clip, name)`; none when one
// could not be made.
template<typename Make>
QStringList clipsOf(const QString &clip, const QDir &folder, int count, Make make)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = folder.filePath(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')));
        if (!make(clip, name))
            return {};
        names.append(name);
    }
    return names;
}

// Copies of one clip, each its own file, as a card's clips are.
QStringList copied(const QString &clip, const QDir &folder, int count)
{
    return clipsOf(clip, folder, count, [](const QString &from, const QString &to) { return QFile::copy(from, to); });
}

// What ffprobe -show_format -show_streams reads of a clip, done in this process as ours
// is: the container opened and its streams' facts found.
bool probed(const QString &path)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    const bool found = avformat_find_stream_info(format, nullptr) >= 0;
    avformat_close_input(&format);
    return found;
}

} // namespace

// The facts of a card of 400 clips of 10 s, each its own file, from a cold cache, against
// libavformat reading the same headers of every clip as ffprobe does, in this process as
// ours is; the two in an order that turns from round to round. The promise: under 4 s
// (`vs_target` below 1).
static void BM_ClipFactsOf400Clips(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString clip = dir.filePath("source.mp4");
    const QStringList clips = makeClip(clip, 10) && QDir().mkpath(dir.filePath("CLIP"))
                                  ? copied(clip, QDir(dir.filePath("CLIP")), 400)
                                  : QStringList();
    if (clips.isEmpty()) {
        state.SkipWithError("could not make the clips");
        return;
    }
    const std::array<std::function<bool(const QString &)>, 2> ways{
        [](const QString &path) { return VideoProject::ClipInfo::read(path).has_value(); },
        probed,
    };
    std::array<double, 2> seconds{};
    int round = 0;
    for (auto _ : state) {
        const double before = seconds[0];
        const bool read = BenchTiming::timeInTurn(
            round++, seconds,
            [&](std::size_t) {
                for (const QString &path : clips)
                    BenchDisk::dropCache(path);
            },
            [&](std::size_t way) { return std::all_of(clips.cbegin(), clips.cend(), ways[way]); }, [](std::size_t) {});
        if (!read) {
            state.SkipWithError("a clip's facts could not be read");
            return;
        }
        state.SetIterationTime(seconds[0] - before);
    }
    state.counters["clip_MB"] = double(QFileInfo(clip).size()) / 1e6;
    state.counters["seconds"] = seconds[0] / double(state.iterations());
    state.counters["libavformat_s"] = seconds[1] / double(state.iterations());
    state.counters["vs_libavformat"] = seconds[0] / seconds[1];
    state.counters["vs_target"] = seconds[0] / double(state.iterations()) / 4.0;
}
BENCHMARK(BM_ClipFactsOf400Clips)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// A card's clock search over four 2-minute 1080p clips of a camera's bitrate, each its own
// file with pictures of its own, that never show the clock (the longest search), from a
// cold cache. The promise: under 20 s (`vs_target` below 1).
static void BM_VideoClockFourClips(benchmark::State &state)
{
    QList<VideoClock::Clip> clips;
    for (int index = 0; index < 4; ++index) {
        QString why;
        const QString path = BenchCameraClip::cardClip(index, 120, why);
        const std::optional<VideoProject::ClipInfo> info = path.isEmpty() ? std::nullopt : VideoProject::ClipInfo::read(path);
        if (!info) {
            state.SkipWithError(qPrintable(why.isEmpty() ? QStringLiteral("a clip's facts could not be read") : why));
            return;
        }
        clips.append({path, *info});
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const VideoClock::Clip &clip : clips)
            BenchDisk::dropCache(clip.path);
        state.ResumeTiming();
        seconds += BenchTiming::secondsOf([&] { benchmark::DoNotOptimize(VideoClock::find(clips)); });
    }
    state.counters["clip_MB"] = double(QFileInfo(clips.first().path).size()) / 1e6;
    state.counters["seconds"] = seconds / double(state.iterations());
    state.counters["vs_target"] = seconds / double(state.iterations()) / 20.0;
}
BENCHMARK(BM_VideoClockFourClips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
