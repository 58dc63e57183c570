/*
 * Gives the loupe tests a live widget and ways to act on it. Input helpers take y-up points,
 * convert them with the loupe's own toWidget and send real Qt events, which are handled before the
 * call returns, so a test can check the records on the next line. The callbacks only record and
 * never answer by zooming or moving the loupe, so its state changes just by what it does itself or
 * what a test calls. Time stands still until a test moves it.
 */
#pragma once

#include "Korvelo/Loupe/LoupeView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <chrono>

// A loupe in a shown window (one device pixel a point offscreen), driven with events at
// points in the loupe's own y-up coordinates, a clock the test moves, and a record of
// the callbacks it fired.
struct LoupeHarness
{
    QWidget window;
    // Owned by the window as its child. The callbacks below capture this harness by address, so it
    // must not be copied or moved.
    LoupeView *loupe = new LoupeView(&window);
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};

    std::vector<QPointF> zoomIns;
    int zoomOuts = 0;
    // The fraction is missing when the step was asked for with the pointer off the picture area.
    std::vector<std::pair<int, std::optional<QPointF>>> zoomSteps;
    std::vector<int> wheelSteps;
    std::vector<QPointF> pans;
    // Stays 0 unless a test sets onDoubleClick itself; the constructor leaves that callback alone.
    int doubleClicks = 0;

    explicit LoupeHarness(QSize size = QSize(800, 634))
    {
        window.resize(size);
        loupe->setGeometry(QRect(QPoint(0, 0), size));
        loupe->clock = [this] { return now; };
        loupe->onZoomIn = [this](QPointF fraction) { zoomIns.push_back(fraction); };
        loupe->onZoomOut = [this] { ++zoomOuts; };
        loupe->onZoomStep = [this](int direction, std::optional<QPointF> fraction) {
            zoomSteps.emplace_back(direction, fraction);
        };
        loupe->onWheelStep = [this](int direction) { wheelSteps.push_back(direction); };
        loupe->onPanned = [this](QPointF centre) { pans.push_back(centre); };
        window.show();
    }

    void later(double seconds)
    {
        // The clock counts whole ticks, so fractional seconds need the explicit cast.
        now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }

    void mouse(QEvent::Type type, QPointF point, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = loupe->toWidget(point);
        // Qt's convention: a move names no button of its own and carries the held ones in
        // `buttons`, while a release no longer lists the button let go.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, loupe->mapToGlobal(local), button, buttons, modifiers);
        QApplication::sendEvent(loupe, &event);
    }
    void press(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
    }
    void drag(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, point, Qt::LeftButton, modifiers);
    }
    void release(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, point, Qt::NoButton, modifiers);
    }
    void click(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(point, modifiers);
        release(point, modifiers);
    }

    // A mouse wheel turned by `notches` (positive away from the user), or a touchpad
    // scrolled by `pixels`.
    bool wheel(QPointF point, double notches, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = loupe->toWidget(point);
        // Qt counts 120 units of angle to a notch, so half a notch is sent as 60.
        QWheelEvent event(local, loupe->mapToGlobal(local), pixels, QPoint(0, int(notches * 120)), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        // Events start out accepted; cleared here so that the result tells whether the wheel was
        // taken.
        event.setAccepted(false);
        QApplication::sendEvent(loupe, &event);
        return event.isAccepted();
    }

    void pinch(QPointF point, Qt::NativeGestureType type, double value = 0)
    {
        const QPointF local = loupe->toWidget(point);
        // The local point also serves as the scene position, since the loupe sits at the window's
        // origin.
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, local, local,
                                  loupe->mapToGlobal(local), value, QPointF());
        QApplication::sendEvent(loupe, &event);
    }
};

// A picture of four flat quarters: red over blue on the left, green over white on the
// right.
inline QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Row 0 is the top of the image, so red, at the top left, has y fractions above 0.5 in the
    // loupe's y-up coordinates.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x < w ? (y < h ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                        : (y < h ? qRgb(0, 255, 0) : qRgb(255, 255, 255))));
    return image;
}
