#include "Korvelo/Loupe/LoupeView.h"
#include "bench/BenchImages.h"
#include "bench/BenchWidgets.h"

#include <QImage>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

// The preview window's loupe. Panning a zoomed 24-megapixel picture: each drag event and
// its repaint of a 1600 by 1000 point picture area, promised under 8 ms. Each crop-drag
// update, fitting by bisection included, promised under 1 ms.

namespace {

void send(LoupeView &loupe, QEvent::Type type, QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local = loupe.toWidget(point);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, loupe.mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(&loupe, &event);
}

// A loupe with a 1600 by 1000 picture area in a shown window.
struct BenchLoupe
{
    QWidget window;
    LoupeView *loupe = new LoupeView(&window);

    BenchLoupe()
    {
        window.resize(1600, 1034);
        loupe->setGeometry(window.rect());
        window.show();
    }
};

// Amount 1: one image pixel a device pixel, nothing scaled; amount 2: nearest-neighbour
// doubling of the exposed part.
void BM_LoupePanZoomed24MP(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    const QImage full = BenchImages::tiled24MP();
    BenchLoupe bench;
    LoupeView &loupe = *bench.loupe;
    loupe.setImage(full.scaled(1500, 1000), QStringLiteral("/bench.jpg"), LoupeView::Shown::full);
    loupe.showZoomed(full, double(state.range(0)), 1, QPointF(0.4, 0.5), loupe.centre());
    QImage frame(loupe.size(), QImage::Format_ARGB32_Premultiplied);
    QPointF pointer = loupe.centre();
    send(loupe, QEvent::MouseButtonPress, pointer);
    int step = 0;
    for (auto _ : state) {
        ++step;
        pointer += QPointF(step % 40 < 20 ? 7 : -7, 3 - step % 7);
        send(loupe, QEvent::MouseMove, pointer);
        loupe.render(&frame);
    }
    send(loupe, QEvent::MouseButtonRelease, pointer);
}
BENCHMARK(BM_LoupePanZoomed24MP)->Arg(1)->Arg(2)->Iterations(200)->Unit(benchmark::kMillisecond);

// A drag of the crop tool's corner, and one outside the frame that turns the picture and
// shrinks the crop to fit it, on a turned crop.
void BM_LoupeCropDragUpdate(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    BenchLoupe bench;
    LoupeView &loupe = *bench.loupe;
    loupe.setImage(BenchImages::tiled24MP().scaled(1500, 1000), QStringLiteral("/bench.jpg"), LoupeView::Shown::full);
    loupe.setCropRect(QRectF(0.2, 0.2, 0.6, 0.6));
    loupe.setCropAngle(7);
    loupe.setCropTool(true);
    const QRectF frame = *loupe.cropToolFrame();
    const bool turning = state.range(0) == 1;
    const QPointF start = turning ? frame.topRight() + QPointF(60, 60) : frame.topLeft() + QPointF(2, -2);
    send(loupe, QEvent::MouseButtonPress, start);
    if (!loupe.cropDrag()) {
        state.SkipWithError("the press started no crop drag");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        ++step;
        const double swing = (step % 100) - 50;
        loupe.updateCropDrag(start + QPointF(swing * 3, -swing * 2), Qt::NoModifier);
    }
    send(loupe, QEvent::MouseButtonRelease, start);
}
BENCHMARK(BM_LoupeCropDragUpdate)->ArgName("turning")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
