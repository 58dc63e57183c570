#include "Korvelo/ExportWindow/ExportDialogView.h"
#include "Platform/Settings/Defaults.h"
#include "bench/BenchPhotos.h"
#include "bench/BenchWidgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The export window's promise: typing in a field or dragging a slider costs the main
// thread under 16 ms a change (a frame at 60 Hz), over 200 camera photos, the first of
// them previewed; the render itself runs on the pool once the changes stop.
namespace {

// A key as the keyboard gives it, through the field's own key handling.
void press(QWidget *target, Qt::Key key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &up);
}

template<typename T>
T *named(QWidget *root, const QString &name)
{
    for (T *child : root->findChildren<T *>())
        if (child->accessibleName() == name && child->isVisible())
            return child;
    return nullptr;
}

struct Window
{
    QTemporaryDir folder;
    std::unique_ptr<ExportDialogView> view;

    bool open()
    {
        const QString camera = BenchPhotos::cameraJpeg(folder.path());
        if (camera.isEmpty())
            return false;
        Defaults::standard().setValue(ExportDialogModel::openSectionsKey,
                                      QStringList{QStringLiteral("Image Sizing"), QStringLiteral("File Settings")});
        QList<Photo> photos;
        for (int i = 0; i < 200; ++i)
            photos.append(Photo(camera));
        auto model = std::make_shared<ExportDialogModel>(
            photos, [photos](int i) { return Variables::Context(photos.at(i).url(), PhotoInfo()); });
        // Fitted to a long edge, so the field of that edge is there to type in.
        ExportJob job = model->job();
        job.settings.scaling = ExportSettings::Scaling::Fit;
        model->setJob(job);
        view = std::make_unique<ExportDialogView>(model, [] {}, [](const ExportJob &, const std::optional<QString> &) {});
        view->resize(940, 760);
        view->show();
        QCoreApplication::processEvents();
        return true;
    }
};

} // namespace

// One keystroke into the long-edge field, its redraw included: typing "2048", then
// clearing it, over and over.
static void BM_ExportWindowKeystroke(benchmark::State &state)
{
    BenchWidgets::application();
    Window window;
    if (!window.open())
        return state.SkipWithError("no camera photo (mate-backgrounds)");
    auto *field = named<QLineEdit>(window.view.get(), QStringLiteral("Long edge"));
    if (!field)
        return state.SkipWithError("no long-edge field shown");
    field->setFocus();
    const QString typed = QStringLiteral("2048");
    qsizetype at = 0;
    for (auto _ : state) {
        if (at == typed.size()) {
            state.PauseTiming();
            field->clear();
            QCoreApplication::processEvents();
            at = 0;
            state.ResumeTiming();
        }
        press(field, Qt::Key(typed.at(at).unicode()), typed.mid(at, 1));
        ++at;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ExportWindowKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

// One step of the quality slider, as a drag gives them, its redraw included.
static void BM_ExportWindowSliderStep(benchmark::State &state)
{
    BenchWidgets::application();
    Window window;
    if (!window.open())
        return state.SkipWithError("no camera photo (mate-backgrounds)");
    auto *quality = named<QSlider>(window.view.get(), QStringLiteral("Quality"));
    if (!quality)
        return state.SkipWithError("no quality slider shown");
    int step = -1;
    for (auto _ : state) {
        if (quality->value() == quality->minimum() || quality->value() == quality->maximum())
            step = -step;
        quality->setValue(quality->value() + step);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ExportWindowSliderStep)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
