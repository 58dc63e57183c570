#pragma once

#include "Korvelo/MainWindow/Seams/Window/FindShowing.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Desktop/DesktopSearch.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class FindModel;
class CellSelection;
class PanelShowing;
class ParentWindow;
class SheetFiltering;
class SheetLoading;
class ShownGrid;
class ShownLibrary;
class SpotlightSearch;

// Finding photos: find and replace over the shown sheet through the Find panels, and
// "Search this computer" through the desktop's index.
//
// Threads: main thread only; a find reads and matches the photos on the global pool and
// reports back on the main thread while the role lives.
class FindCommands : public QObject, public FindShowing
{
    Q_OBJECT

public:
    // The words the people scan of `project` stored for a photo (by path); none while the
    // scan has not read it. Called off the main thread. The project's face store installs
    // it; until then every project photo counts as not read for words yet.
    std::function<std::optional<QStringList>(const Project &project, const QString &path)> projectWords;
    // Text recognition on a photo outside any project, for finds that look in "Words in
    // Photos": its words, or none when no preview of it can be made. Called off the main
    // thread, concurrently, only for photos the folder's words cache lacks; what it gives
    // is cached. Photo analysis installs it; until then such photos have no words.
    std::function<std::optional<QStringList>(const QString &path)> readPhotoWords;
    // The index searchMyMac() asks: Tracker's file miner unless set before the first
    // search.
    std::unique_ptr<DesktopSearch> desktopSearch;
    // The shown sheet and what a find or a search result changes of the window.
    struct Neighbours
    {
        ShownLibrary &sheet;
        ShownGrid &grid;
        ParentWindow &window;
        PanelShowing &panels;
        CellSelection &cells;
        SheetFiltering &filtering;
        SheetLoading &loading;
    };
    explicit FindCommands(const Neighbours &neighbours);
    ~FindCommands() override;

    // ---- Find and replace (FindCommands_Run.cpp, FindCommands_Panel.cpp) ----------------

    // The Find panels' run (`replace` off: find): reads the panel's query once, searches
    // the shown sheet's photos in the background and reports in the panel. A find selects
    // the grid positions holding a match (and, with switchToSelected, shows only the
    // matches); a replace writes the changed fields through the sheet's write queue as
    // one undo step. Returns at once; does nothing without a sheet.
    void runFind(FindModel &model, bool replace);
    // Shows the Find panel ("find") or the Find and Replace panel ("replace") on the shown
    // sheet. With `only`, the search is limited to those places: an open Find panel just
    // ticks exactly them, keeping its text.
    void showFind(bool replace, const std::optional<QSet<QString>> &only) override;

    // ---- Search this computer (FindCommands_SearchComputer.cpp) -------------------------

    // Searches this computer for `text` and shows the "spotlight" panel with the hits (an
    // open one comes forward); an empty text empties the list. The one search lives as
    // long as the controller.
    void searchMyMac(const QString &text);

private:
    // Opens the folder holding `path` in a new tab and selects the grid position of the
    // photo whose file, or companion JPEG, `path` is.
    void openShowing(const QString &path);
    // Selects every grid position holding a match, after narrowing the sheet to the
    // matches when `onlyMatches`, and centres the first.
    void showMatches(const QList<int> &matches, bool onlyMatches);

    Neighbours m_neighbours;
    QPointer<FindModel> m_findModel; // the open Find panel's model; it lives with its panel
    std::unique_ptr<SpotlightSearch> m_spotlight;
};
