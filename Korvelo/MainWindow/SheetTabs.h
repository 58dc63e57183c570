#pragma once

#include "Korvelo/MainWindow/Seams/Sheet/DropSelectionHolder.h"
#include "Korvelo/MainWindow/Seams/Sheet/FolderScans.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetTab.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChanges.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChoosing.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabMaking.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class CellSelection;
class CommandWindow;
class CullMode;
class CullSheet;
class Library;
class NetworkListings;
class Photo;
class SheetPictures;
class SheetShowing;
class StackWaitSheet;
class StatusLine;
class UserMessages;

// The main window's sheet tabs: folders opened as sheets in them (SheetTabs_Open.cpp),
// switching, closing and naming them and the window's title (SheetTabs.cpp), the session
// saved at quit and reopened at launch (SheetTabs_Session.cpp), the selection a drop asked
// for (SheetTabs_DropSelection.cpp) and the cancellable reading of subfolders
// (SheetTabs_Scan.cpp). It alone changes the tab list and which tab is current; the
// other roles read them here and ask it for a change. It reaches the window through the
// narrow interfaces it is given, so that it can be tried on its own.
//
// Threads: main thread only.
class SheetTabs : public QObject,
                  public DropSelectionHolder,
                  public SheetLoading,
                  public TabChoosing,
                  public TabChanges,
                  public TabMaking,
                  public FolderScans
{
    Q_OBJECT

public:
    // Files dropped or handed over to open (canonical paths), selected once they show in
    // the sheet shown now; a change of selection by the user lets them go.
    void holdDropSelection(const QSet<QString> &paths);
    bool holdsDropSelection() const { return m_dropSelection.has_value(); }
    void forgetDropSelection() override { m_dropSelection.reset(); }

    // What the tabs reach, each through the part of its owner they need.
    struct Neighbours
    {
        CullSheet &sheet;
        SheetShowing &showing;
        CommandWindow &window;
        SheetPictures &pictures;
        CellSelection &selection;
        StatusLine &status;
        UserMessages &messages;
        CullMode &cullMode;
        NetworkListings &listings;
    };
    explicit SheetTabs(const Neighbours &neighbours);
    ~SheetTabs() override;

    // The open tabs in tab-bar order, and the shown one's index (-1 while there is none).
    const QList<std::shared_ptr<SheetTab>> &tabs() const override { return m_tabs; }
    int currentTab() const override { return m_currentTab; }
    // Puts `tab` in place of the current one (there is one); showing it is the caller's.
    void replaceCurrentTab(std::shared_ptr<SheetTab> tab) override;
    // Adds `tab` after the others as the current one; showing it is the caller's.
    void appendCurrentTab(std::shared_ptr<SheetTab> tab) override;

    // Makes `folders` a sheet: reuses a tab showing the same folders, else builds a new
    // library (reading subfolders with `recursive`, or when the folders hold photos only
    // below their top level), decides stacks or one by one (asking when `ask` allows),
    // and places it in the shown tab or, with `newTab`, a new one; `background` adds a new
    // tab without showing it and leaves the Home screen up.
    void open(const QStringList &folders, bool ask, bool newTab, bool recursive, bool background) override;
    // Asks for folders on the main window and opens them; remembers "Include subfolders".
    void pickFolderForTab(bool newTab);
    // An untitled tab, made current and shown.
    void newTab() override;
    void selectTab(int index) override;
    // Waits for the tab's writes, removes it; the last tab closed leaves an untitled one.
    void closeTab(int index);
    // Keeps one tab (none: the current one) and closes every other after its writes.
    void closeOtherTabs(std::optional<int> keeping);
    void tabMenuAction(int index, const QString &title);
    // Reads the shown sheet's folders again; `select` (photo paths) is selected after,
    // none keeping the selection. Nothing for an untitled tab.
    void rescan(const std::optional<QSet<QString>> &select) override;
    // The Rescan and Refresh commands: rescan(), and the status line says how many photos
    // the folders hold, or "Nothing changed in this folder" when the same files with the
    // same dates came back, since a folder read again unchanged looks as it did.
    void rescanAsked();
    // Tabs whose folders lie in or hold one of `folders` are rescanned (the shown tab in
    // the grid) or marked stale.
    void ingestFinished(const QStringList &folders) override;
    bool currentTabIsUntitled() const override;

    // Stores the shown tab's selection, scroll offset and position into its record.
    void saveTabState() override;

    void refreshTabBar();
    // One title per tab (none: untitled), names of enclosing folders added where two
    // tabs would otherwise read the same.
    static QStringList tabTitles(const QList<const Library *> &libraries);
    void updateTitle() override;
    void focusSheetSoon();

    // Shows the wait-for-stacks sheet `after` this long, unless stacking has ended by then.
    void waitForStacksSoon(const std::shared_ptr<Library> &library, std::chrono::milliseconds after) override;
    // The wait-for-stacks sheet follows the stacking's progress, and goes once it ends.
    void showStackProgress(const Library &library);
    void endStackWait();

    // "sessionTabs", "sessionCurrentTab" and "sessionSelections": the tabs showing a
    // sheet, which of them showed and the photos selected in each. Restoring opens the
    // saved tabs that still exist with their photos selected; true when any opened.
    void saveSession();
    bool restoreSession();
    // The window is closing: the session is saved and every sheet's writes finish first.
    void windowWillClose();
    // Whether the session may be saved now: never in a self-test run, and not before the
    // start-up operation has run unless a tab is open.
    bool maySaveSession() const;
    // The start-up operation has run. Until then (a launch at login waits for the first
    // reopen) the stored session is still the user's: an empty one must not replace it.
    void settleSession() { m_sessionSettled = true; }

    // Selects the dropped files in the sheet the drop opened, once they are listed there.
    void applyDropSelection();

    // The photos of the folders and all their subfolders, read in the background. When
    // the reading takes more than half a second a modal panel shows its progress with a
    // Cancel button; none when cancelled. Returns when the reading ends.
    std::optional<QList<Photo>> scanWithCancel(const QStringList &folders) override;

signals:
    // The tab bar shows the tabs as they now are: one more or fewer, or another sheet in one.
    void tabBarRefreshed();

private:
    // Files dropped or handed over to open, selected once they show in `library`.
    struct DropSelection
    {
        std::shared_ptr<Library> library;
        QSet<QString> paths;
        QDateTime made;
    };

    QList<std::shared_ptr<SheetTab>> m_tabs;
    int m_currentTab = -1;
    // Whether subfolders are read when the caller leaves it open.
    static bool readsSubfolders(const QStringList &folders);
    // Puts a new tab where the placing rules say; false when it went in the background.
    bool placeTab(const std::shared_ptr<SheetTab> &tab, bool newTab, bool background);
    void chooseCullMode(Library &library, bool ask);
    // The tab just opened, shown, selects the photos at `paths` that it lists.
    void restoreSelection(const QStringList &paths);
    void reportEmptySheet(const Library &library);
    void beginStackWait(const std::shared_ptr<Library> &library);

    CullSheet &m_sheet;
    SheetShowing &m_showing;
    CommandWindow &m_window;
    SheetPictures &m_pictures;
    CellSelection &m_selection;
    StatusLine &m_status;
    UserMessages &m_messages;
    CullMode &m_cullMode;
    NetworkListings &m_listings;
    std::unique_ptr<StackWaitSheet> m_stackWait;
    std::optional<DropSelection> m_dropSelection;
    bool m_sessionSettled = false;
};
