#pragma once

#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/ContactSheet/Library/SortMethod.h"
#include "Korvelo/MainWindow/Seams/Window/BuiltLater.h"
#include "Korvelo/MainWindow/Seams/Sheet/CustomSortsEditing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFiltering.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetRegrouping.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetSorting.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class CellSelection;
class CommandWindow;
class CullSheet;
class LoupeRefresh;
class PhotoSharing;
class SheetPositions;
class StatusSaying;
class TabChanges;
struct CustomSort;

// The sheet toolbar's controls and what each does to the shown sheet: filters, sort,
// stacks, thumbnail size and the pointer's tool, each change ending in a regroup around the
// current photo. The View menu's filters and the sorting and stacking commands go the
// same way.
//
// Threads: main thread only.
class SheetToolbarCommands : public QObject, public SheetFiltering, public SheetSorting, public SheetRegrouping,
                             public CustomSortsEditing
{
    Q_OBJECT

public:
    // The "Edit Custom Sorts…" item; the constructor points it at openCustomSorts().
    std::function<void()> showCustomSorts;
    // What the toolbar's commands reach, each through the part of its owner they need.
    struct Neighbours
    {
        // The shown sheet, the grid and toolbar it changes, and where the user is.
        CullSheet &sheet;
        SheetPositions &positions;
        // Whether a self-test runs, which waits for no stacks.
        CommandWindow &window;
        BuiltLater<CellSelection> cells;
        BuiltLater<StatusSaying> status;
        BuiltLater<TabChanges> tabs;
        BuiltLater<LoupeRefresh> loupe;
        BuiltLater<PhotoSharing> sharing;
    };
    explicit SheetToolbarCommands(const Neighbours &neighbours);

    // Connects the toolbar's controls and the status bar's "Show All"; once, at creation.
    void setUpToolbar();
    // The panel's change handler: stores the edited sorts; a sheet sorted by one takes its
    // new definition, or capture time when it was deleted.
    void customSortsEdited(const QList<CustomSort> &sorts) override;
    // Rebuilds the positions and the grid around photo `keeping` (none: the first cell),
    // keeping the selected photos selected in the grid. After the sheet's groups changed,
    // `selected` are the photos selectedPhotos() gave before: the grid's cells then stand
    // for other photos.
    void regroup(std::optional<int> keeping) override;
    void regroup(std::optional<int> keeping, const QList<int> &selected);
    // Sorting and stacking commands of the toolbar and the menus.
    void setSort(SortMethod sort, bool reverse) override;
    void setCustomSort(const QString &name, bool reverse);
    void setStacked(bool on, bool remember);
    void toggleStacksShown();

    // The toolbar shows the shown sheet's filter, sort and stacking.
    void refreshToolbar() override;
    // Changes the shown sheet's filter and regroups around the current photo.
    void changeFilter(const std::function<void(SheetFilter &)> &change) override;
    // Puts position and member on the photo; false when no group holds it.
    bool placeCurrent(int photo);

private:
    // The toolbar's actions.
    void cursorModeChanged();
    void sizeChanged();
    void sortChanged();
    void viewChanged();
    void stackModeChanged();
    void lockFilterChanged(bool lockedOnly);
    void widgetsToggled();
    void showAllPhotos();
    void starsChanged(const QSet<int> &stars);
    void classesChanged(const QSet<int> &classes);
    // After a filter box was toggled: when no photo of the sheet holds the one value it
    // toggled, the sheet looks as before, so the status line says `none` of that value.
    void sayWhenNoPhotoHolds(const QSet<int> &before, const QSet<int> &after, const std::function<qint64(const Photo &)> &value,
                             const std::function<QString(int)> &none);
    // Called after every filter change; the toolbar set-up points it at refreshToolbar().
    std::function<void()> m_onFilterChanged;

    Neighbours m_neighbours;
};
