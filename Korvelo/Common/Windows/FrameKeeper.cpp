#include "Korvelo/Common/Windows/FrameKeeper.h"

#include "Korvelo/Common/Windows/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Set on a window once it has been fitted with its own frame.
constexpr char fittedInItsFrame[] = "korveloFittedInItsFrame";

// The events a window's frame arriving brings: the window manager moves the window into
// its frame, and may size it.
bool mayBringTheFrame(QEvent::Type type)
{
    return type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate;
}

// A window the window manager frames and the program places: not a menu or tooltip,
// not one filling the screen by the user's or the window manager's choice.
bool placedByTheProgram(const QWidget &window)
{
    const Qt::WindowType type = window.windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop ||
        window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    return !(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

} // namespace

void FrameKeeper::install()
{
    static QPointer<FrameKeeper> installed;
    if (installed || !qApp)
        return;
    installed = new FrameKeeper(qApp);
    qApp->installEventFilter(installed);
}

bool FrameKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (!mayBringTheFrame(event->type()) || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || !window->isVisible() || window->property(fittedInItsFrame).toBool() ||
        !placedByTheProgram(*window) || !WindowPlacement::isFramed(*window))
        return false;
    window->setProperty(fittedInItsFrame, true);
    WindowPlacement::fitToScreen(*window);
    return false;
}
