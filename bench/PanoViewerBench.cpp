#include "Korvelo/Loupe/PanoParameters.h"
#include "Korvelo/Loupe/QtOpenGL/PanoProgram.h"
#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/PanoPlayer.h"
#include "bench/BenchApplication.h"
#include "bench/BenchWidgets.h"
#include "tests/support/OffscreenPanoProgram.h"
#include "tests/support/TestVideos.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <utility>

// The 360-degree viewer playing two 1920 x 1920 H.264 lens tracks at 30 frames a second,
// from the first picture shown as the recording opened, decoded in software by the
// player's worker as the viewer plays them: the main thread's work a frame, the upload of
// the two newest pictures (the decoder's own 4:2:0 planes, as the viewer takes them) and
// the draw, under 4 ms, with every frame of the clip drawn.
// Timed until OpenGL has finished the frame, and as the main thread's own processor time,
// which leaves out the wait for a renderer's threads; the run's first frame, which also
// builds the shader, is counted apart. OpenGL is the machine's own (Mesa's software
// renderer under Xvfb, as the tests draw); without a display the benchmark says so and
// skips.
//
// Where frames drop, two floors in the same run: the decoder alone reading both tracks as
// fast as it can (`decode_share_of_realtime`: 1 keeps up with 30 frames a second), and the
// renderer alone drawing an uploaded picture again (`draw_only_ms`, with no upload; and
// `draw_only_cpu_ms`, the processor time of all the renderer's threads for it). The
// viewer can draw no larger share of the frames than the slower of the two allows
// (`drawn_share_ceiling`).
namespace {

constexpr int side = 1920;
constexpr int rate = 30;
constexpr int seconds = 4;
constexpr double targetMilliseconds = 4;
const QSize view(1280, 720);

double secondsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double threadSeconds()
{
    return secondsOf(CLOCK_THREAD_CPUTIME_ID);
}

// Moving pictures, so that every frame is a new one to decode and upload.
const QString &lensesClip()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString made = dir.filePath("lenses.mp4");
        const QString lens = QStringLiteral("testsrc2=s=%1x%1:r=%2:d=%3").arg(side).arg(rate).arg(seconds);
        TestVideos::tracks(made, {lens, lens});
        return made;
    }();
    return path;
}

// Two fisheye lenses back to back, each filling its picture.
PanoRig::Layout lenses()
{
    PanoRig::Fisheyes layout;
    for (int i = 0; i < 2; ++i) {
        PanoRig::Lens lens;
        lens.model = PanoRig::Fisheye{};
        lens.fx = lens.fy = side / 3.2f;
        lens.cx = lens.cy = side / 2.0f;
        lens.toLens = i == 0 ? glm::mat3(1.0f) : PanoRig::backwards();
        lens.source = i;
        layout.lenses.append(lens);
    }
    return layout;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The decoder's pace on both tracks as the player's worker reads them, with nothing drawn.
double decodeShareOfRealtime()
{
    const std::unique_ptr<MediaFile> file = MediaFile::open(lensesClip());
    if (!file)
        return 0;
    const auto start = std::chrono::steady_clock::now();
    qint64 pictures = 0;
    while (file->nextPicture({0, 1}, QSize(8192, 8192), MediaFile::Pixels::yuvWhereDecoded))
        ++pictures;
    const double wanted = double(pictures) / (2.0 * rate);
    return wanted / secondsSince(start);
}

struct Gl : OffscreenPanoProgram
{
    std::unique_ptr<QOpenGLFramebufferObject> target;

    Gl()
    {
        if (program)
            target = std::make_unique<QOpenGLFramebufferObject>(view);
    }
    ~Gl()
    {
        gl.makeCurrent();
        target.reset();
    }
};

} // namespace

static void BM_PanoViewerFrame(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark of this run made an application without widgets");
        return;
    }
    Gl gl;
    if (!gl.program || !gl.program->isReady()) {
        state.SkipWithError("no OpenGL 3.3 context: run the benchmark under xvfb-run");
        return;
    }
    const QList<PanoRig::Source> sources{PanoRig::Source::trackOf(lensesClip(), 0), PanoRig::Source::trackOf(lensesClip(), 1)};
    const PanoParameters::Block parameters = PanoParameters::make(lenses(), glm::mat3(1.0f), 75, float(view.width()) / float(view.height()));
    double busy = 0;
    double uploading = 0;
    double processor = 0;
    double uploadProcessor = 0;
    // The run's first frame builds the shader for the pictures' kind, which the renderer
    // compiles then: a pause once as the viewer opens, kept apart from the frames' work.
    std::optional<double> firstFrameProcessor;
    qint64 drawn = 0;
    qint64 clipFrames = 0;
    for (auto _ : state) {
        PanoPlayer player;
        bool fresh = false;
        bool ended = false;
        bool started = false;
        QObject::connect(&player, &PanoPlayer::pictureReady, [&] { fresh = true; });
        QObject::connect(&player, &PanoPlayer::ended, [&] { ended = true; });
        player.open(sources, QSize(8192, 8192), MediaFile::Pixels::yuvWhereDecoded);
        quint64 serials[2] = {0, 0};
        std::set<double> shown; // source 0's pictures that reached the screen
        double clipBusy = 0;
        // A last picture that comes with the end is still drawn, as the viewer draws it.
        while (BenchApplication::waitUntil([&] { return fresh || ended; }, std::chrono::seconds(60)) && fresh) {
            fresh = false;
            const auto start = std::chrono::steady_clock::now();
            const double startProcessor = threadSeconds();
            gl.gl.makeCurrent();
            for (int slot = 0; slot < 2; ++slot) {
                const PanoPlayer::Shown picture = player.shown(slot);
                if (picture.serial == serials[slot])
                    continue;
                serials[slot] = picture.serial;
                if (!picture.planes.isNull())
                    gl.program->setPicture(slot, picture.planes);
                else
                    gl.program->setPicture(slot, picture.image);
                if (slot == 0)
                    shown.insert(picture.seconds);
            }
            QOpenGLContext::currentContext()->functions()->glFinish();
            uploading += secondsSince(start);
            uploadProcessor += threadSeconds() - startProcessor;
            gl.target->bind();
            gl.program->draw(parameters, view);
            QOpenGLContext::currentContext()->functions()->glFinish();
            // As in the viewer, whose first picture shows when the recording opens and
            // plays when the user presses play.
            if (!std::exchange(started, true))
                player.play();
            if (!firstFrameProcessor) {
                firstFrameProcessor = threadSeconds() - startProcessor;
                uploading = uploadProcessor = 0;
                continue;
            }
            clipBusy += secondsSince(start);
            processor += threadSeconds() - startProcessor;
        }
        state.SetIterationTime(clipBusy);
        busy += clipBusy;
        drawn += qint64(shown.size());
        clipFrames += qint64(rate) * seconds;
    }
    constexpr int redraws = 30;
    const auto redrawStart = std::chrono::steady_clock::now();
    const double redrawProcessor = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
    gl.gl.makeCurrent();
    gl.target->bind();
    for (int i = 0; i < redraws; ++i) {
        gl.program->draw(parameters, view);
        QOpenGLContext::currentContext()->functions()->glFinish();
    }
    const double drawOnlyMs = secondsSince(redrawStart) * 1000 / redraws;
    // The processor time of the renderer's threads: what a busy machine must find for a frame.
    const double drawOnlyCpuMs = (secondsOf(CLOCK_PROCESS_CPUTIME_ID) - redrawProcessor) * 1000 / redraws;
    const double decodeShare = decodeShareOfRealtime();
    const qint64 timed = drawn - 1; // all but the first frame
    state.counters["ms_per_frame"] = timed > 0 ? busy * 1000 / double(timed) : 0;
    state.counters["cpu_ms_per_frame"] = timed > 0 ? processor * 1000 / double(timed) : 0;
    // Of which the pictures' upload, the rest being the draw.
    state.counters["upload_ms_per_frame"] = timed > 0 ? uploading * 1000 / double(timed) : 0;
    state.counters["upload_cpu_ms_per_frame"] = timed > 0 ? uploadProcessor * 1000 / double(timed) : 0;
    state.counters["vs_4ms_target"] = timed > 0 ? processor * 1000 / double(timed) / targetMilliseconds : 0;
    state.counters["first_frame_cpu_ms"] = firstFrameProcessor.value_or(0) * 1000;
    state.counters["frames_drawn_share"] = clipFrames > 0 ? double(drawn) / double(clipFrames) : 0;
    state.counters["draw_only_ms"] = drawOnlyMs;
    state.counters["draw_only_cpu_ms"] = drawOnlyCpuMs;
    state.counters["decode_share_of_realtime"] = decodeShare;
    state.counters["drawn_share_ceiling"] = std::min({1.0, decodeShare, 1000.0 / rate / drawOnlyMs});
}
BENCHMARK(BM_PanoViewerFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
