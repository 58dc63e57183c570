#pragma once

#include "Korvelo/ContactSheet/Library/SheetFilter.h"

class CellSelection;
class CullSheet;
class KeyTargets;
class LoupeStepping;
class SheetFiltering;
class SheetSorting;
class StatusLine;
class TabChoosing;
class UserMessages;

// The main menu's commands that act on the shown sheet and the window: the View menu's
// filters, deselecting, the loupe from the menu, bare full screen, tab cycling,
// arrangements and the pointer tool.
//
// Threads: main thread only.
class SheetMenuCommands
{
public:
    // The sheet and the window the commands change, each through its owner.
    struct Neighbours
    {
        CullSheet &sheet;
        KeyTargets &keys;
        CellSelection &cells;
        SheetFiltering &filtering;
        SheetSorting &sorting;
        TabChoosing &tabs;
        LoupeStepping &loupe;
        StatusLine &status;
        UserMessages &messages;
    };
    explicit SheetMenuCommands(const Neighbours &neighbours);

    // The View menu's filters, each with a sheet shown: the view (Selected shows the
    // selection of that moment); the star filter by an item's tag (0 every rating, 5 five
    // stars only, 1 to 4 that many or more); the class filter by tag (-1 every class, else
    // that one class, 0 none). A rating or class that hides every photo says so in the
    // status line ("No photos are rated 5 stars", "No photos are in color class 2").
    void viewPhotos(SheetFilter::View view);
    void viewRating(int tag);
    void viewColorClass(int tag);
    // Deselect All: empties the grid's selection, unless the keys address the loupe.
    void deselectAll();
    // The lowest selected cell, else the current position.
    int lowestSelectedCell() const;
    // Image › Preview...: the loupe at the lowest selected cell, unless the keys address
    // the loupe already.
    void previewSelection();
    // Bare full screen: the loupe first (at the lowest selected cell), then the preview
    // window's bare mode turned over.
    void toggleBareFullScreen();
    // Select Next or Previous Tab: `step` tabs on, wrapping at both ends; nothing with
    // fewer than two tabs.
    void cycleTab(int step);
    // The sheet's present order becomes its arrangement and its sort.
    void makeArrangement();
    // The grid's pointer tool: the loupe (true) or selection; the toolbar's control follows.
    void setCursorMode(bool loupe);

private:
    // Says `none` when the shown sheet holds photos and its filter now shows none.
    void sayIfNoneShows(const QString &none);

    Neighbours m_neighbours;
};
