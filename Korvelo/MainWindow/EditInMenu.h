#pragma once

#include "Korvelo/MainWindow/Seams/Window/EditorApp.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CommandAction;
class QAction;
class QMenu;

// The "Edit in" submenus of the main menu and the photo context menu: one item for each
// of the first 20 applications that can open the photo (command "editWith"), the
// preferred editor ticked; an entry with no command, shown disabled, when there is none.
//
// Main thread only.
namespace EditInMenu {

// More would make every opening slow: each entry looks up a name and an icon.
inline constexpr int mostListed = 20;

// Replaces the menu's items. `emptyTitle` is the entry shown when `apps` is empty, greyed
// with its own title as the reason.
void fill(QMenu &menu, const QList<EditorApp> &apps, const std::optional<QString> &preferred,
          const QString &emptyTitle, const std::function<void(CommandAction &)> &send);

// The application an "editWith" item stands for, none for other items.
std::optional<QString> applicationOf(const QAction &item);

} // namespace EditInMenu
