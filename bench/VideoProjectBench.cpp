#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Ingest/VideoClock.h"
#include "KorveloCore/Ingest/VideoProject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <unistd.h>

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

// `count` names of one clip, linked so that many clips take one clip's disk.
QStringList linked(const QString &clip, const QDir &folder, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = folder.filePath(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')));
        if (::link(QFile::encodeName(clip).constData(), QFile::encodeName(name).constData()) != 0)
            return {};
        names.append(name);
    }
    return names;
}

} // namespace

// The facts of a card of 400 clips, from a cold cache, against ffprobe reading the same
// headers of every clip. The promise: under 4 s (`vs_target` below 1).
static void BM_ClipFactsOf400Clips(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString clip = dir.filePath("source.mp4");
    const QStringList clips = makeClip(clip, 10) ? linked(clip, QDir(dir.path()), 400) : QStringList();
    if (clips.isEmpty()) {
        state.SkipWithError("could not make the clips");
        return;
    }
    double seconds = 0;
    double peerSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchDisk::dropCache(clip);
        state.ResumeTiming();
        seconds += BenchTiming::secondsOf([&] {
            for (const QString &path : clips)
                benchmark::DoNotOptimize(VideoProject::ClipInfo::read(path));
        });
        state.PauseTiming();
        BenchDisk::dropCache(clip);
        peerSeconds += BenchTiming::secondsOf([&] {
            for (const QString &path : clips)
                BenchPeer::run("ffprobe", {"-v", "quiet", "-show_format", "-show_streams", path});
        });
        state.ResumeTiming();
    }
    state.counters["seconds"] = seconds / double(state.iterations());
    state.counters["vs_ffprobe"] = seconds / peerSeconds;
    state.counters["vs_target"] = seconds / double(state.iterations()) / 4.0;
}
BENCHMARK(BM_ClipFactsOf400Clips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A card's clock search over four 2-minute 1080p clips that never show the clock (the
// longest search), from a cold cache. The promise: under 20 s (`vs_target` below 1).
static void BM_VideoClockFourClips(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString clip = dir.filePath("source.mp4");
    const QStringList paths = makeClip(clip, 120) ? linked(clip, QDir(dir.path()), 4) : QStringList();
    const std::optional<VideoProject::ClipInfo> info = VideoProject::ClipInfo::read(clip);
    if (paths.isEmpty() || !info) {
        state.SkipWithError("could not make the clips");
        return;
    }
    QList<VideoClock::Clip> clips;
    for (const QString &path : paths)
        clips.append({path, *info});
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchDisk::dropCache(clip);
        state.ResumeTiming();
        seconds += BenchTiming::secondsOf([&] { benchmark::DoNotOptimize(VideoClock::find(clips)); });
    }
    state.counters["seconds"] = seconds / double(state.iterations());
    state.counters["vs_target"] = seconds / double(state.iterations()) / 20.0;
}
BENCHMARK(BM_VideoClockFourClips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
