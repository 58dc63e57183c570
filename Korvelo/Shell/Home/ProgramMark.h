#pragma once

#include <QPixmap>

class QWidget;

// The program's mark beside its name in the Welcome window and on the Home screen: the
// desktop's icon for the program where it has one, else a camera drawn by the program, so
// the place for it is never left empty.
//
// Thread: main thread only.
namespace ProgramMark {

// The mark, `side` points square, for `widget`'s screen and colours.
QPixmap pixmap(const QWidget &widget, int side);

} // namespace ProgramMark
