#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// Where the program's windows open: inside the screen's available area (clear of panels
// and docks) and, the first time, never smaller than their content needs when the screen
// has room for it, so no control opens past an edge or behind a scroll bar. Every
// top-level window is placed through here before its first showing, its saved frame
// included: a frame saved on a larger screen, or a default size larger than this screen,
// is brought inside.
//
// Main thread only.
namespace WindowPlacement {

// `frame` grown to `least` and then cut and moved, as little as it takes, to lie inside
// `available`.
QRect fitted(const QRect &frame, QSize least, const QRect &available);

// Before `window` is first shown: the frame `saved` by QWidget::saveGeometry() when there
// is one, kept as small as the user made it; else `size` centred on the screen and grown
// to the window's minimum and its layout's. Either is then fitted to that screen.
void place(QWidget &window, QSize size, const std::optional<QByteArray> &saved);

// Fits `window`'s frame to the screen it lies on, at no less than the window's minimum
// and its layout's: for a window whose content has just grown.
void fitToScreen(QWidget &window);

// The largest size `window` itself may take: the available area of its screen less the
// frame the window manager puts around it. Before the window is framed that frame is
// taken from the program's windows already framed, since a window manager frames a
// program's windows alike; a window that first opens taller would show its top under
// the title bar or its foot under a panel.
QSize room(const QWidget &window);

// Whether the window manager has put its frame (title bar, borders) around `window`.
bool isFramed(const QWidget &window);

// `wanted` no larger than room() of `window`, and no smaller than the window's minimum:
// the size a window that sets its own size opens at.
QSize fittedSize(const QWidget &window, QSize wanted);

} // namespace WindowPlacement
