#include "bench/BenchApplication.h"
#include "bench/BenchCameraShoot.h"
#include "bench/BenchDisk.h"
#include "bench/BenchJpeg.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/SocialCrop/SocialCropEditor.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"
#include "Korvelo/SocialCrop/SocialCropView.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

// Share for Social Media on three camera JPEGs (24 MP, each its own file, cold): the main
// window's crop sheet opened on them, timed from the call that opens it until the editor
// has painted the first photo's picture. The promise: under 300 ms (`first_picture_ms`,
// `vs_target`). Beside it, the floor: the same file read cold and decoded bare by
// libjpeg-turbo at a quarter of its size, the least that gives the editor's 1,400 pixels
// (`bare_decode_ms`, `vs_bare`).

namespace {

constexpr int croppedPhotos = 3;
constexpr double firstPictureTargetMs = 300;
// A JPEG of 6,000 pixels decodes to 1,500 at a quarter, the smallest scale that still
// fills the editor's picture.
constexpr int editorReduction = 4;

// Opens the sheet on `photos` and returns its view once the editor has painted the first
// picture; null when no picture came within the limit.
SocialCropView *sheetShowingFirstPicture(MainController &controller, const QList<Photo> &photos)
{
    controller.sheetOutput().checkSocialCrop(photos, std::nullopt, QStringLiteral("Share"), {});
    const QPointer<SocialCropView> view = controller.window()->findChild<SocialCropView *>();
    if (!view)
        return nullptr;
    const SocialCropModel &model = view->model();
    if (!BenchApplication::waitUntil([&] { return model.picture(model.current()).has_value(); }, std::chrono::seconds(30)))
        return nullptr;
    benchmark::DoNotOptimize(view->editor().grab());
    return view;
}

// Closes the sheet and lets its other renders finish, so the next round starts alone.
void closed(SocialCropView *view)
{
    const QPointer<QDialog> sheet = qobject_cast<QDialog *>(view->window());
    sheet->close();
    BenchApplication::waitUntil([&] { return sheet.isNull(); }, std::chrono::seconds(10));
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace

static void BM_SocialCropFirstPicture(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::fiveHundredWhole(state);
    if (!shoot)
        return;
    QList<Photo> photos;
    for (const QString &file : shoot->files.first(croppedPhotos))
        photos.append(Photo(file));
    MainController controller;
    controller.setQuiet(true);
    controller.window()->show();
    BenchApplication::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    double total = 0, slowest = 0, bare = 0;
    for (auto _ : state) {
        for (const Photo &photo : photos)
            BenchDisk::dropCache(photo.url());
        const auto start = std::chrono::steady_clock::now();
        SocialCropView *view = sheetShowingFirstPicture(controller, photos);
        const double ms = BenchTiming::millisecondsSince(start);
        if (!view) {
            state.SkipWithError("the sheet showed no picture");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
        slowest = std::max(slowest, ms);
        closed(view);
        BenchDisk::dropCache(photos.first().url());
        bool decoded = false;
        bare += 1000 * BenchTiming::secondsOf([&] { decoded = BenchJpeg::bareDecode(photos.first().url(), editorReduction); });
        if (!decoded) {
            state.SkipWithError("libjpeg-turbo could not decode the photo");
            return;
        }
    }
    const double rounds = double(state.iterations());
    state.counters["first_picture_ms"] = total / rounds;
    state.counters["slowest_ms"] = slowest;
    state.counters["bare_decode_ms"] = bare / rounds;
    state.counters["vs_bare"] = total / bare;
    state.counters["vs_target"] = total / rounds / firstPictureTargetMs;
}
BENCHMARK(BM_SocialCropFirstPicture)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
