#include "Korvelo/Common/WindowPlacement.h"

#include <QGuiApplication>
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

void fitInside(QWidget &window, QSize least)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect frame = window.frameGeometry();
    // The title bar and borders, once the window manager has framed the window.
    const QSize decorations = frame.size() - window.size();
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

} // namespace WindowPlacement
