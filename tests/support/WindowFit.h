#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// Whether a window's controls fit it as a user would see them: no label, button or closed
// pop-up whose words are cut short of their own width (a menu button's arrow beside them),
// no empty field whose grey hint is cut short, no two controls side by side lying over each
// other, no control lying past the window's edges, no sideways scrolling to reach what the
// window shows.
namespace WindowFit {

// The faults of `window` on a screen of `screen`'s size and of its shown children, one
// line each naming the widget; none when everything fits.
QStringList faults(const QWidget &window, QSize screen);

// Whether a user sees `control` as `window` opens, without scrolling: it lies wholly inside
// the window and inside the shown part of every view around it, a scrolled one's too.
bool seenWithoutScrolling(const QWidget &control, const QWidget &window);

// A small picture of `window` saved as `name`.png into the folder named by
// KORVELO_SCREENS_DIR, when that is set (docs/DEVELOPING.md's pictures come from such a run).
void keepPicture(QWidget &window, const QString &name);

} // namespace WindowFit
