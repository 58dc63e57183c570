#pragma once

#include "Korvelo/MainWindow/Seams/Window/GridContextMenu.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeMenu.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CommandAction;
class CommandTargets;
class CullSheet;
class EditorOffers;
class GridDelegate;
class KeyTargets;
class ShownCells;
class QMenu;

// The right-click menus of photos: the grid's for a clicked cell, the loupe's for its photo,
// each the photo menu with the moment's header, Edit item and optional items.
//
// Threads: main thread only.
class PhotoMenus : public GridContextMenu, public LoupeMenu
{
public:
    // The sheet and the loupe the menus open on, and what their items count and offer.
    struct Neighbours
    {
        CullSheet &sheet;
        GridDelegate &selection;
        ShownCells &cells;
        KeyTargets &keys;
        CommandTargets &targets;
        EditorOffers &editors;
    };
    explicit PhotoMenus(const Neighbours &neighbours);

    // The right-click menu of photos, made afresh for each opening (the caller owns it).
    // Its items send their commands through sendCommand.
    QMenu *photoMenu();
    // The grid's context menu for a clicked cell (none: empty space): the clicked cell
    // becomes the only selected one unless selected already; then the photo menu, or with
    // no selection the paste item alone while files are on the clipboard, else none.
    QMenu *gridMenu(std::optional<int> item) override;
    // The loupe's context menu: the photo menu for the current photo, with the preview
    // window made active first so that the commands address that photo; none without one.
    QMenu *loupeMenu() override;
    // Where the context menus' items go: the shell answers them like the main menu's.
    std::function<void(CommandAction &item)> sendCommand;
    // Why a command cannot run yet (none: it runs); its items are greyed with the reason.
    std::function<std::optional<QString>(const QString &command)> whyUnavailable;

private:
    QMenu *photoMenu(bool addressesLoupe);

    Neighbours m_neighbours;
};
