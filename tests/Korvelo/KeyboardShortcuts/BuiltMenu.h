#pragma once

// The program's own main menu as the delegate builds it into the main window, with the
// user's shortcuts laid on it; the commands the shortcut tests use, by path.

#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"
#include "Korvelo/Shell/AppDelegate.h"

#include <QAction>
#include <QMenuBar>

namespace BuiltMenu {

inline const QString findPath = QStringLiteral("Find › Find...");                                 // Ctrl+F
inline const QString findKeywordsPath = QStringLiteral("Find › Find Keywords...");                // none
inline const QString keywordsPath = QStringLiteral("Image › Keywords Panel...");                  // Ctrl+K
inline const QString structuredPath = QStringLiteral("Image › Structured Keywords Panel...");     // Ctrl+Alt+K
inline const QString emailPath = QStringLiteral("File › Send Photos via Email...");               // Ctrl+Shift+E
inline const QString selectOthersPath = QStringLiteral("Edit › Select Others");                   // Ctrl+Shift+O
inline const QString fivePath = QStringLiteral("Image › Set Rating of Photos › 5 Stars");         // Alt+5
inline const QString refreshPath = QStringLiteral("View › Refresh");                              // F5

// The command's item, found by MenuShortcuts' own listing; none when the path names no
// command.
inline QAction *item(const QMenuBar &bar, const QString &path)
{
    for (const MenuShortcuts::Command &command : MenuShortcuts::items(&bar)) {
        if (command.path == path)
            return command.item;
    }
    return nullptr;
}

// A delegate that has built the menu; settings stored before are laid on it.
struct Delegate
{
    Delegate() { delegate.buildMenu(); }

    QMenuBar &bar() const { return *delegate.menuBar(); }

    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
};

} // namespace BuiltMenu
