#include "Korvelo/Common/Windows/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The screen the window lies on; before its first showing, the one its frame points at.
const QScreen *screenOf(const QWidget &window)
{
    if (const QScreen *under = QGuiApplication::screenAt(window.frameGeometry().center()))
        return under;
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

// Where a length of `length` starts along `from` ... `from + room`: where it is when it
// fits there, else as near as it can come.
int startWithin(int start, int length, int from, int room)
{
    return std::min(std::max(start, from), from + room - length);
}

// The title bar and borders the window manager puts around `window`: its own once it is
// framed, else the largest around the program's framed windows, else none (no window
// manager, or none of the program's windows shown yet).
QSize decorationsOf(const QWidget &window)
{
    if (WindowPlacement::isFramed(window))
        return window.frameGeometry().size() - window.size();
    QSize largest(0, 0);
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other->isVisible() && WindowPlacement::isFramed(*other))
            largest = largest.expandedTo(other->frameGeometry().size() - other->size());
    }
    return largest;
}

void fitInside(QWidget &window, QSize least)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QSize decorations = decorationsOf(window);
    const QRect frame(window.frameGeometry().topLeft(), window.size() + decorations);
    const QRect target = WindowPlacement::fitted(frame, least + decorations, screen->availableGeometry());
    if (target == frame)
        return;
    window.resize(target.size() - decorations);
    window.move(target.topLeft());
}

} // namespace

namespace WindowPlacement {

QRect fitted(const QRect &frame, QSize least, const QRect &available)
{
    const int width = std::min(std::max(frame.width(), least.width()), available.width());
    const int height = std::min(std::max(frame.height(), least.height()), available.height());
    return {startWithin(frame.left(), width, available.left(), available.width()),
            startWithin(frame.top(), height, available.top(), available.height()), width, height};
}

void place(QWidget &window, QSize size, const std::optional<QByteArray> &saved)
{
    // A frame the user chose stays as small as they made it: only the screen bounds it.
    if (saved && window.restoreGeometry(*saved)) {
        fitInside(window, window.minimumSize());
        return;
    }
    window.resize(size);
    if (const QScreen *screen = screenOf(window)) {
        QRect frame(QPoint(), window.frameGeometry().size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    fitToScreen(window);
}

void fitToScreen(QWidget &window)
{
    fitInside(window, window.minimumSize().expandedTo(window.minimumSizeHint()));
}

QSize room(const QWidget &window)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size() - decorationsOf(window);
}

bool isFramed(const QWidget &window)
{
    return window.frameGeometry().size() != window.size();
}

QSize fittedSize(const QWidget &window, QSize wanted)
{
    return wanted.boundedTo(room(window)).expandedTo(window.minimumSize());
}

} // namespace WindowPlacement
