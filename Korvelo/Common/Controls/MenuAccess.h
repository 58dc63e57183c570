#pragma once

// What assistive tools read of menus. Qt's own menu item gives a name, a shortcut and a
// state but never a description, so a greyed item's reason, kept as its status tip, would
// reach no screen reader, and Qt's own menu lists hidden items too. Installed, every menu
// and menu-bar item also gives its action's status tip as its description and says
// whether it can be ticked (one that can reads as a check box), and a menu or menu bar
// holds only the items it shows; otherwise they read as Qt's own.
//
// Main thread only.
namespace MenuAccess {

// Before any menu is first read: Qt keeps the interface it made for each menu and item.
void install();

} // namespace MenuAccess
