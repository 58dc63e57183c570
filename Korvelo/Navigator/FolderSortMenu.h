#pragma once

#include "Korvelo/Navigator/FolderSort.h"

#include <functional>

class QAbstractButton;
class QMenu;

// The pop-up menu of a folder list's sort button: one checkable item per sort, the
// current one checked.
namespace FolderSortMenu {

using Choose = std::function<void(FolderSort)>;

// The menu, owned by `button`; picking an item calls `choose` and, when the button still
// exists, titles it with the picked sort.
QMenu *make(QAbstractButton *button, FolderSort current, Choose choose);
// Makes the menu and pops it up 2 pixels below the button's bottom-left corner.
void popUp(QAbstractButton *button, FolderSort current, Choose choose);

} // namespace FolderSortMenu
