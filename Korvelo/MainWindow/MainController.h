#pragma once

#include "Korvelo/ContactSheet/Grid/GridDelegate.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/MainControllerRoles.h"
#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"
#include "Korvelo/MainWindow/Seams/Window/MessageWindows.h"
#include "Korvelo/MainWindow/Seams/Sheet/NetworkListings.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPlace.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPositions.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetTab.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetWatching.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownGrid.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbOfferHolder.h"
#include "Korvelo/MainWindow/Seams/Window/WindowViews.h"
#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Photos/Photo.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ImagePipeline;
class Library;
class PreviewWindow;
class QMainWindow;
class QUndoStack;
struct CommandNeighbours;

// The main window's controller. It builds the window (MainController_Window.cpp) and owns
// what belongs to the window as a whole: the shown sheet and where the user is in it
// (_Show.cpp, _Wiring.cpp), the one undo stack, the Home screen. Everything else is carried
// out by its roles, each a class of its own in this folder (see the accessors).
//
// Threads: main thread only.
class MainController : public QObject,
                       public GridDelegate,
                       public CullSheet,
                       public CommandWindow,
                       public ParentWindow,
                       public MessageWindows,
                       public WindowViews,
                       public ShownLibrary,
                       public SheetPictures,
                       public ShownGrid,
                       public KeyTargets,
                       public SheetShowing,
                       public SheetPositions,
                       public NetworkListings,
                       public SheetWatching,
                       public ThumbOfferHolder
{
    Q_OBJECT

    // The roles, declared first so that they are destroyed last: the teardown of the window,
    // the preview window and the sheet calls back into them.
    MainControllerRoles m_roles;

public:
    explicit MainController(QObject *parent = nullptr);
    ~MainController() override;

    // ---- The roles -------------------------------------------------------------------------
    // The sheet: what the grid shows, the toolbar's commands, what a command acts on, the
    // tabs and sessions, the status line and the background rows.
    SheetDataSource &sheetDataSource() const { return *m_roles.sheetDataSource; }
    ThumbnailOffer &thumbnailOffer() const { return *m_roles.thumbnailOffer; }
    SheetToolbarCommands &sheetToolbarCommands() const { return *m_roles.sheetToolbarCommands; }
    SheetTargets &sheetTargets() const { return *m_roles.sheetTargets; }
    SheetTabs &sheetTabs() const { return *m_roles.sheetTabs; }
    SheetStatus &sheetStatus() const { return *m_roles.sheetStatus; }
    BackgroundStatus &backgroundStatus() const { return *m_roles.backgroundStatus; }
    // Culling: the keys, stacks or one by one, the pace.
    CullKeys &cullKeys() const { return *m_roles.cullKeys; }
    CullMode &cullMode() const { return *m_roles.cullMode; }
    CullPace &cullPace() const { return *m_roles.cullPace; }
    // The loupe: the preview window's wiring, the reference pane, zoom and faces, clipping,
    // the in-sheet magnifier, crop and rotation.
    PreviewWiring &previewWiring() const { return *m_roles.previewWiring; }
    ReferencePhoto &reference() const { return *m_roles.reference; }
    LoupeTools &loupeTools() const { return *m_roles.loupeTools; }
    LoupeClipping &loupeClipping() const { return *m_roles.loupeClipping; }
    SheetMagnifier &sheetMagnifier() const { return *m_roles.sheetMagnifier; }
    CropTool &cropTool() const { return *m_roles.cropTool; }
    PhotoRotation &photoRotation() const { return *m_roles.photoRotation; }
    // Files: folders followed on disk, drops, pastes and file commands; the time strip.
    FolderChanges &folderChanges() const { return *m_roles.folderChanges; }
    TimeStripControl &timeStripControl() const { return *m_roles.timeStripControl; }
    // Panels: the tool windows, the metadata panels, settings and shortcuts.
    PanelWindows &panelWindows() const { return *m_roles.panelWindows; }
    MetadataPanels &metadataPanels() const { return *m_roles.metadataPanels; }
    SettingsPanels &settingsPanels() const { return *m_roles.settingsPanels; }
    // What leaves the program, finding, and projects and people.
    SheetOutput &sheetOutput() const { return *m_roles.sheetOutput; }
    FindCommands &findCommands() const { return *m_roles.findCommands; }
    ProjectsAndPeople &projectsAndPeople() const { return *m_roles.projectsAndPeople; }
    // The main menu's commands on the sheet and the window; the banner and alerts.
    SheetMenuCommands &sheetMenuCommands() const { return *m_roles.sheetMenuCommands; }
    WindowMessages &windowMessages() const { return *m_roles.windowMessages; }
    // The right-click menus of photos in the grid and the loupe.
    PhotoMenus &photoMenus() const { return *m_roles.photoMenus; }
    // Photos dragged out of the sheet and back into it.
    PhotoDrag &photoDrag() const { return *m_roles.photoDrag; }
    // What the Selects commands (Copy to Selects, its review, live requests) reach of the
    // window.
    SelectsHost &selectsHost() const { return *m_roles.selectsHost; }
    // What the menu commands reach of the window, each made for its use.
    CommandNeighbours commandNeighbours();

    // ---- The shown sheet and where the user is ---------------------------------------------

    // The one undo stack of the process (200 levels), shared by every window and sheet.
    static QUndoStack &undo();
    // The faces the window's first frame sets words in besides the application font's, for
    // a launch to make while it waits for other work.
    static QList<QFont> firstWindowFonts();
    // Draws the symbols the window's first frame shows (the toolbar's and the tabs'), which
    // their bars then find drawn: for a launch to call on the thread that read the icon
    // theme, while no other thread looks up icons.
    static void drawFirstWindowSymbols();

    // The shown tab's Library, or none while no sheet is shown.
    const std::shared_ptr<Library> &library() const override { return m_library; }
    // Shows `library` (wired here) without a tab of its own; for tests of the sheet commands.
    void setLibrary(std::shared_ptr<Library> library) override;
    // The contact sheet the controller fills and answers for; not owned. Setting it makes
    // the sheet's data source answer it.
    GridView *grid() const override { return m_grid; }
    void setGrid(GridView *grid);

    // Where the user is: the mode, the current photo and its place in the grid and stack.
    using Mode = SheetPlace::Mode;
    const SheetPlace &place() const override { return m_place; }
    SheetPlace &place() override { return m_place; }
    // The photo at the current position and member, by index into the sheet's photos.
    std::optional<int> currentPhotoIndex() const override;

    // A self-test run: alerts go to the log, the cull-mode question and the wait-for-stacks
    // sheet are not shown, and the session is never saved.
    bool quiet() const { return m_quiet; }
    void setQuiet(bool quiet) { m_quiet = quiet; }

    // Makes `tab` (already the current tab) the shown sheet and brings the window in step.
    void show(const std::shared_ptr<SheetTab> &tab, bool keepPictures) override;
    // The shown tab's grid takes the selection and scroll offset its record holds.
    void restorePlace(const SheetTab &tab) override;
    // Puts `library` (wired) in place of the shown tab's `old` one, carrying the view
    // settings, the selection (`select` by path, none: the present one) and the scroll.
    void install(const std::shared_ptr<Library> &library, const std::shared_ptr<Library> &old,
                 const std::optional<QSet<QString>> &select, bool keepPictures) override;
    // Gives a new library the shared undo stack and the controller's callbacks; returns it.
    std::shared_ptr<Library> wire(std::shared_ptr<Library> library) override;
    // Back from the loupe to the contact sheet.
    void showGrid() override;
    // Whether `library` is the shown sheet's; late answers for another are dropped.
    bool isCurrent(const std::weak_ptr<Library> &library) const override { return ShownLibrary::isCurrent(library); }
    // Rebuilds the grid position of each visible photo after the sheet's order changed.
    void rebuildPositions() override;

    // The grid's delegate: the selection changes go to the culling keys.
    void didSelectItems(const QSet<int> &items) override;
    void didDeselectItems(const QSet<int> &items) override;
    // Its drags: the photos leave as files, and drop back to change the manual order.
    bool canDragItems(const QList<int> &items) override;
    QMimeData *dragData(const QList<int> &items) override;
    bool canDrop(const QMimeData *data) override;
    bool acceptDrop(const QMimeData *data, int position) override;
    // Network listings are rechecked by the folder changes, made after the roles that open sheets.
    void recheckNetworkListing(const std::shared_ptr<SheetTab> &tab) override;

    // The picture loader whose orientation overrides key the shown sheet's thumbnails;
    // set by the owner. Without one every photo is taken in its file's own orientation.
    ImagePipeline *pipeline() const override { return m_pipeline; }
    // Its arrived thumbnails repaint their cells.
    void setPipeline(ImagePipeline *pipeline);
    // The preview window whose pane is the loupe, made on first use and kept; or only if made.
    PreviewWindow *preview() override;
    PreviewWindow *previewIfMade() const override { return m_preview.get(); }

    // ---- The window --------------------------------------------------------------------------

    // The main window, built by the constructor and never shown by it, and its views.
    // Closing it keeps it and everything in it.
    QMainWindow *window() const override { return m_window.get(); }
    QWidget *keyWindow() override;
    void showTask(const TaskRow &row) override;
    void endTask(const QString &key) override;
    bool selfTestRun() const override { return m_quiet; }
    // The culling keys answer, once made.
    bool previewKey() const override;
    QList<int> keyTargets() const override;
    const MainWindowViews &views() const override { return m_views; }
    SheetWatch &sheetWatch() override { return m_sheetWatch; }
    // The offer bar, made with the controller; the owner places it over the grid.
    ThumbOfferBar *thumbOffer() const override { return m_thumbOffer; }

    // The Home screen covers the window while shown; a title set meanwhile waits.
    bool homeShown() const override { return m_homeShown; }
    // Lays `home` over the whole window (the window root owns it, replacing a Home screen
    // already up) and titles the window "Korvelo"; the title from before the first showing
    // comes back with hideHome(). Without a window root `home` is deleted and nothing shows.
    void showHome(QWidget *home);
    // Takes the Home screen away; the title set while it covered the window comes back.
    void hideHome() override;
    // Titles the window, or keeps the title for when the Home screen goes.
    void setWindowTitle(const QString &title) override;

signals:
    // The user asked for the settings window, on the page "prefsPane" names.
    void preferencesRequested();

private:
    void buildWindow();
    void wireNavigator();
    void wireSheetViews();
    void wirePreview();
    void showBannerLabel();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showTab(const std::shared_ptr<SheetTab> &tab, bool keepPictures, bool sameSheet);
    // An untitled tab's window: `title` ("Open Folder", or the project whose panel shows).
    void showUntitled(const QString &title);
    void handOverWatch(const std::shared_ptr<SheetTab> &tab);
    void handMapsToPipeline();
    void resetCulling();
    void sidecarEdited(const QString &file);
    void infoReady();
    void metadataReady(const std::shared_ptr<Library> &library);
    void stackProgress();
    void stacksReady();
    void holdPlace();

    // The preview window, whose pane is the loupe.
    std::unique_ptr<PreviewWindow> m_preview;

    // The window and its views, which it owns; they live as long as the controller.
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<ImagePipeline> m_ownPipeline;
    MainWindowViews m_views;
    QPointer<ThumbOfferBar> m_thumbOffer; // deleted with the controller unless a container took it
    bool m_homeShown = false;
    std::optional<QString> m_titleBeforeHome;

    // The shown sheet and where the user is in it.
    SheetWatch m_sheetWatch;
    std::weak_ptr<SheetTab> m_watchedTab;
    std::shared_ptr<Library> m_library;
    QPointer<GridView> m_grid;
    ImagePipeline *m_pipeline = nullptr;
    SheetPlace m_place;
    std::optional<QSet<int>> m_heldSelection;
    std::optional<int> m_heldCurrent;
    bool m_quiet = false;
};
