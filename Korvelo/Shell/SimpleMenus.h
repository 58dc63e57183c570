#pragma once

#include <QSet>
#include <QString>

class QMenuBar;

// The simple form of the main menu: every item whose title is not on a fixed list of 58 is
// hidden, the separators hiding leaves at the top, doubled or last are hidden too, and a
// menu with nothing left disappears from the bar. The pass looks one level deep: items
// inside submenus are never touched. Hiding removes nothing, and turning the mode off shows
// every item again (separators still tidied), so the same pass tidies the full menu. Hidden
// items are hidden from assistive tools too (MenuAccess).
//
// Main thread only.
namespace SimpleMenus {

// "simpleMenus": the mode; absent means full menus.
inline const QString setting = QStringLiteral("simpleMenus");

// The title of the item that turns the mode over, ticked while the mode is on.
inline const QString modeTitle = QStringLiteral("Simple Menus");

// The titles kept in simple mode, matched whole and case-sensitive wherever they stand.
const QSet<QString> &keptTitles();

// Runs the pass over every menu of the bar.
void apply(QMenuBar &bar, bool simple);

} // namespace SimpleMenus
