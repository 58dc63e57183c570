#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Every sheet comes up, sizes and closes one way: a titled dialog, window-modal on its
// parent, without close, minimise or resize controls, in the dark palette whatever the
// desktop's theme. The view is built apart and handed a close action; its own buttons end
// the sheet, since the sheet has no control of its own that does.
//
// Thread: main thread only.
namespace Sheet {

using Close = std::function<void()>;
using MakeView = std::function<QWidget *(Close close)>;

// The smallest height of a sheet whose height follows its view.
inline constexpr int smallestFittedHeight = 160;

// Shows the view made by `makeView` as a sheet of `parent` and returns at once; the dialog
// deletes itself once closed. Without `fitHeight` the sheet keeps `size`; with it the
// height follows the view's size hint, also as the view's content changes later, never
// below smallestFittedHeight nor above `size`'s height. Either way a sheet is no larger
// than its screen has room for, frame included (WindowPlacement::room). The close action
// holds the dialog and the parent weakly and does nothing once either is gone, so a view
// that outlives its sheet keeps neither alive.
QDialog *present(QWidget *parent, const QString &title, QSize size, bool fitHeight, const MakeView &makeView);

// The height a fitted sheet of at most `largest` takes for a view that asks for `wanted`.
int fittedHeight(int wanted, int largest);

} // namespace Sheet
