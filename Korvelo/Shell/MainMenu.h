#pragma once

#include "KorveloCore/Photos/ColorClasses.h"

#include <QString>

#include <functional>

class CommandAction;
class QMenu;
class QMenuBar;

// The main menu: nine menus ("Korvelo", "File", "Edit", "Find", "Image", "View", "Tools",
// "Window", "Help") built once a run. Titles are the items' identity for the rest of the
// shell: the simple menus keep items by title, and user shortcuts address an item by its
// menu's title and its own. A submenu's holder item and the submenu carry the same title.
//
// Every item that sends a command is a CommandAction (its command, tag and key sequence);
// shortcuts work in every window of the program, the preview window included, which has
// no menu bar of its own. Separators are actions with no text.
//
// Main thread only.
namespace MainMenu {

struct Inputs
{
    // Class names for the colour-class items, as they are when the menu is built.
    ColorClasses classes;
    // Every item's choice, mouse or key.
    std::function<void(CommandAction &item)> send;
    // The "Edit in" submenu is about to open; it is filled afresh each time.
    std::function<void(QMenu &editIn)> fillEditIn;
};

// The nine menus in a new menu bar, which the caller owns.
QMenuBar *build(const Inputs &inputs);

// The menu bar's menu with this title (top level only), or none.
QMenu *menu(const QMenuBar &bar, const QString &title);

} // namespace MainMenu
