/*
 * Builds a menu bar for tests and gives the paths by which its commands are looked up. A path
 * joins the menu titles and the item title with " › ", so the strings here must keep matching the
 * titles set in build(). Tests call build() for the bar and item() for one of its actions, using
 * either a named path or an entry of paths(). The bar owns the menus and their actions, so a
 * pointer from item() is good only while the bar lives.
 */
#pragma once

// A small menu bar shaped like the program's: menus, a submenu, separators, an untitled and
// a hidden item, letters with and without Shift, a digit with Meta and a function key.

#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace ShortcutsMenu {

inline const QString findPath = QStringLiteral("Find › Find...");
inline const QString keywordsPath = QStringLiteral("Image › Keywords Panel...");
inline const QString structuredPath = QStringLiteral("Image › Structured Keywords Panel...");
inline const QString exportPath = QStringLiteral("Image › Export...");
inline const QString fivePath = QStringLiteral("Image › Set Rating of Photos › 5 Stars");
inline const QString slideShowPath = QStringLiteral("View › Slide Show");

// Written in menu order. The hidden command is listed, but the untitled item and "Loose", which
// sits on the bar outside a menu, are not.
inline QStringList paths()
{
    return {QStringLiteral("Korvelo › About Korvelo"),
            QStringLiteral("Korvelo › Keyboard Shortcuts..."),
            findPath,
            QStringLiteral("Find › Find People..."),
            keywordsPath,
            structuredPath,
            exportPath,
            fivePath,
            QStringLiteral("Image › Hidden Command"),
            slideShowPath};
}

// The default, empty key sequence leaves the item without a shortcut.
inline QAction *add(QMenu &menu, const QString &title, const QKeySequence &shortcut = {})
{
    QAction *item = menu.addAction(title);
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::ApplicationShortcut);
    return item;
}

inline std::unique_ptr<QMenuBar> build()
{
    auto bar = std::make_unique<QMenuBar>();
    QMenu *app = bar->addMenu(QStringLiteral("Korvelo"));
    add(*app, QStringLiteral("About Korvelo"));
    app->addSeparator();
    add(*app, QStringLiteral("Keyboard Shortcuts..."));
    QMenu *find = bar->addMenu(QStringLiteral("Find"));
    add(*find, QStringLiteral("Find..."), QKeySequence(QStringLiteral("Ctrl+F")));
    add(*find, QStringLiteral("Find People..."));
    QMenu *image = bar->addMenu(QStringLiteral("Image"));
    add(*image, QStringLiteral("Keywords Panel..."));
    // Ctrl+Alt+K is taken here while "Keywords Panel..." has no shortcut, so giving that key to
    // the latter makes a conflict.
    add(*image, QStringLiteral("Structured Keywords Panel..."), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    add(*image, QStringLiteral("Export..."), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    image->addSeparator();
    QMenu *rating = image->addMenu(QStringLiteral("Set Rating of Photos"));
    add(*rating, QStringLiteral("5 Stars"), QKeySequence(QStringLiteral("Meta+5")));
    add(*image, QString());
    add(*image, QStringLiteral("Hidden Command"))->setVisible(false);
    QMenu *view = bar->addMenu(QStringLiteral("View"));
    add(*view, QStringLiteral("Slide Show"), QKeySequence(QStringLiteral("Ctrl+F6")));
    bar->addAction(QStringLiteral("Loose"));
    return bar;
}

// The command's item, found by MenuShortcuts' own listing; none when the path names no
// command.
inline QAction *item(const QMenuBar &bar, const QString &path)
{
    // With duplicate paths the first one listed wins.
    for (const MenuShortcuts::Command &command : MenuShortcuts::items(&bar)) {
        if (command.path == path)
            return command.item;
    }
    return nullptr;
}

} // namespace ShortcutsMenu
