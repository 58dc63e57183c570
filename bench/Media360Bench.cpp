#include "KorveloCore/Media360/Insta360.h"
#include "bench/BenchDisk.h"
#include "bench/BenchTiming.h"
#include "tests/support/Insta360Trailer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <future>

// The rig of a 30-minute Insta360 recording, as the viewer reads it before it plays: the
// promise is under 300 ms from a cold cache. And one orientation a drawn frame: under 1 µs.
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
