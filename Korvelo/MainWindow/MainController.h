#pragma once

#include "Korvelo/Common/Alert.h"
#include "Korvelo/Common/ImagePixmaps.h"
#include "Korvelo/ContactSheet/Grid/GridDelegate.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/ContactSheet/Library/SortMethod.h"
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "Korvelo/Common/TaskRow.h"
#include "Korvelo/MainWindow/EditorApp.h"
#include "Korvelo/MainWindow/EmailSettings.h"
#include "Korvelo/MainWindow/OutputDelivery.h"
#include "Korvelo/MainWindow/PeopleWindowSource.h"
#include "Korvelo/MainWindow/SheetTab.h"
#include "Korvelo/MainWindow/StandardDelivery.h"
#include "Korvelo/MainWindow/WeddingProjectSource.h"
#include "Korvelo/MetadataWindows/InfoModel.h"
#include "Korvelo/PreviewWindow/FaceFinder.h"
#include "Korvelo/PreviewWindow/PreviewLayout.h"
#include "Korvelo/PreviewWindow/PreviewStripItem.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/PhotoInfo.h"
#include "KorveloCore/Photos/Crop.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "Platform/DesktopApps.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <Qt>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct CustomSort;
struct MetadataTemplate;
struct SequenceNumber;
class BackgroundStatus;
class CommandAction;
class CredentialsModel;
class CropTool;
class CullKeys;
class CullMode;
class CullPace;
class DesktopSearch;
class EmptySheet;
class FindCommands;
class FindModel;
class FolderChanges;
class HostedWindow;
class ImagePipeline;
class Library;
class LoupeClipping;
class LoupeTools;
class LoupeView;
class MetadataPanels;
class Orientation;
class PhotoRotation;
class PanelWindows;
class PreviewWindow;
class PreviewWiring;
class ProjectPanelModel;
class ProjectPanelView;
class ProjectsAndPeople;
class QLabel;
class QMenu;
class QKeyEvent;
class QMainWindow;
class QTimer;
class QUndoStack;
class ReferencePhoto;
class SettingsPanels;
class SheetContainer;
class SheetDataSource;
class SheetLoupe;
class SheetStatus;
class SheetMagnifier;
class SheetOutput;
class SheetStatusBar;
class SheetTabBar;
class SheetTabs;
class SheetTargets;
class SheetToolbar;
class SheetToolbarCommands;
class Sidebar;
class SidebarSplitView;
class SigningCertificate;
class TemplateWindows;
class StackWaitSheet;
class ThumbnailOffer;
class TimeStrip;
class TimeStripControl;
class WindowRoot;

// The main window's controller: it owns the shown sheet and carries out the sheet's
// commands. Its members are grouped by topic, each group in its own
// MainController_<Topic>.cpp.
//
// Threads: main thread only.
class MainController : public QObject, public GridDelegate
{
    Q_OBJECT

    friend class SheetDataSource;
    friend class SheetToolbarCommands;
    friend class ThumbnailOffer;

    // The roles, declared before the other members so that they are destroyed after them:
    // a member's teardown that calls back into the controller still finds every role.
    std::unique_ptr<SheetDataSource> m_sheetDataSource;
    std::unique_ptr<ThumbnailOffer> m_thumbnailOffer;
    std::unique_ptr<SheetToolbarCommands> m_sheetToolbarCommands;

public:
    explicit MainController(QObject *parent = nullptr);
    ~MainController() override;

    // The shown tab's Library, or none while no sheet is shown.
    const std::shared_ptr<Library> &library() const { return m_library; }
    // Shows `library` (wired here) without a tab of its own; for tests of the sheet commands.
    void setLibrary(std::shared_ptr<Library> library);

    // The one undo stack of the process (200 levels), shared by every window and sheet.
    static QUndoStack &undo();

    // What the main window shows: the contact sheet or one photo in the loupe.
    enum class Mode { grid, loupe };
    Mode mode() const { return m_mode; }
    // The photo the loupe shows, by index into the sheet's photos.
    std::optional<int> currentPhoto() const { return m_currentPhoto; }

    // ---- Grid data source (SheetDataSource) ---------------------------------------------

    // The contact sheet the controller fills and answers for; not owned.
    GridView *grid() const { return m_grid; }
    // What the grid shows: the shown sheet's cells, their label lines and thumbnails.
    SheetDataSource &sheetDataSource() const { return *m_sheetDataSource; }


    // Standardised paths of the photos sent as live requests.
    QSet<QString> &sentToLiveRequests() { return m_sentToLiveRequests; }

    // Operation targets (SheetTargets.cpp).


    // ---- Loupe tools --------------------------------------------------------------------
    // The bar and exposure read-ahead, zoom targets and the face strip (LoupeTools), crop
    // and straighten (MainController_Crop.cpp).
    // (_ZoomTargets.cpp), the face strip (_FaceStrip.cpp), crop and straighten (CropTool.cpp).

    // The preview window whose pane is the loupe, made on first use and kept.
    PreviewWindow *preview();

    LoupeTools &loupeTools() const { return *m_loupeTools; }



    // The crop tool (CropTool.cpp), and its forwarders.
    CropTool &cropTool() const { return *m_cropTool; }

private:
    friend class CropTool;
    std::unique_ptr<CropTool> m_cropTool;

public:

    // ---- Loupe switching, preview coordination and chrome (PreviewWiring.cpp and its
    //      _Loupe.cpp, _Strip.cpp, _Chrome.cpp), zoom (MainController_LoupeZoom.cpp) -----

    // The preview window's loupe, film strip, read-outs, controls and layouts.
    PreviewWiring &previewWiring() const { return *m_previewWiring; }



private:
    friend class PreviewWiring;

    // Declared before m_preview: it outlives the preview window, whose callbacks reach it.
    std::unique_ptr<PreviewWiring> m_previewWiring;

public:
    // ---- Rotation and clipping (PhotoRotation.cpp, MainController_Clipping.cpp) ---------
    // ---- Rotation (MainController_Rotate.cpp) and clipping (LoupeClipping) --------------

    // Photo rotation and its forwarders.
    PhotoRotation &photoRotation() const { return *m_photoRotation; }

private:
    friend class PhotoRotation;
    std::unique_ptr<PhotoRotation> m_photoRotation;

public:

    LoupeClipping &loupeClipping() const { return *m_loupeClipping; }

    // ---- Variable contexts (SheetTargets_Contexts.cpp) ----------------------------------


    // ---- Thumbnail offer and commands (ThumbnailOffer) ----------------------------------

    // The offer to build a network sheet's thumbnails, and the builds it starts.
    ThumbnailOffer &thumbnailOffer() const { return *m_thumbnailOffer; }
    // The offer bar, made with the controller; the owner places it over the grid.
    ThumbOfferBar *thumbOffer() const { return m_thumbOffer; }
    // The picture loader whose orientation overrides key the shown sheet's thumbnails;
    // set by the owner. Without one every photo is taken in its file's own orientation.
    ImagePipeline *pipeline() const { return m_pipeline; }
    // Its arrived thumbnails repaint their cells.
    void setPipeline(ImagePipeline *pipeline);


    // ---- Banner (MainController_Banner.cpp) ---------------------------------------------

    // The one-line banner over the top of the grid.
    struct Banner
    {
        QString text; // two spaces, then the message
        QColor color;
        bool shown = false;
    };
    const Banner &banner() const { return m_banner; }
    // Shows `message` in place of any banner, writes it to the system log and hides it
    // after 5 seconds when `good`, else 12. `info` (slate blue) wins over `good` (green);
    // neither is a failure (red).
    void showBanner(const QString &message, bool good, bool info);
    static QColor bannerColor(bool good, bool info);
    // The end of a metadata write while the controller lives: the failure lines joined by
    // "; " in a red banner, else `banner` (when given) in a green one.
    std::function<void(const QStringList &failures)> bannerWhenWritten(const std::optional<QString> &banner);

    // ---- Alerts (MainController_Alerts.cpp) ---------------------------------------------

    // Runs a modal alert and gives the index of the button pressed. Tests install their
    // own runner; the standard one is Alert::runModal.
    using AlertRunner = std::function<int(const Alert &)>;
    void setAlertRunner(AlertRunner runner) { m_alertRunner = std::move(runner); }
    // Runs `alert` now, through the installed runner or modally over the main window, and
    // gives the index of the button pressed.
    int runAlert(const Alert &alert);
    // Runs the alert, modal to the main window, from a block performed on the main event
    // loop, so that it never runs inside the caller's own work, and hands the answer to
    // `answered` while the controller still exists.
    void alertLater(Alert alert, std::function<void(int)> answered);

    // ---- Scanning (SheetTabs_Scan.cpp) --------------------------------------------------




    // ---- Selection and operation targets (SheetTargets.cpp) ----------------------------
    // Which photos a command acts on, the Select menu and the photos' variable contexts
    // are the role SheetTargets; the functions here forward to it.
    SheetTargets &sheetTargets() const { return *m_sheetTargets; }


    // ---- Status line and backup status (SheetStatus, BackgroundStatus) ----------------
private:
    // It reads the sheet and grid members here as the controller's own. Declared ahead of
    // the window and sheet members so it outlives any of them whose teardown calls back.
    friend class SheetTargets;
    std::unique_ptr<SheetTargets> m_sheetTargets;

public:

    SheetStatus &sheetStatus() const { return *m_sheetStatus; }
    BackgroundStatus &backgroundStatus() const { return *m_backgroundStatus; }

    // ---- Sheet toolbar, filter, sort and grouping (SheetToolbarCommands) ----------------

    // The toolbar's controls and the filter, sort and stacking commands of the shown sheet.
    SheetToolbarCommands &sheetToolbarCommands() const { return *m_sheetToolbarCommands; }


    // ---- Main window, sheet tabs and sessions -------------------------------------------
    // Construction (MainController_Window.cpp), showing a sheet (_Show.cpp), a library's
    // callbacks (_Wiring.cpp). Tabs, opening folders and sessions are the role SheetTabs;
    // cull mode and culling pace are CullMode and CullPace.
    SheetTabs &sheetTabs() const { return *m_sheetTabs; }

    // The main window, built by the constructor and never shown by it: the navigator
    // beside the sheet (tab bar, toolbar, time strip, offer bar, grid, empty sheet, sheet
    // loupe, banner) above the status bar. Closing it keeps it and everything in it.
    QMainWindow *window() const { return m_window.get(); }
    SheetContainer *sheetContainer() const { return m_sheet; }
    SheetTabBar *tabBar() const { return m_tabBar; }
    SheetToolbar *toolbar() const { return m_toolbar; }
    TimeStrip *timeStrip() const { return m_timeStrip; }
    EmptySheet *emptySheet() const { return m_emptySheet; }
    SheetLoupe *sheetLoupe() const { return m_sheetLoupe; }
    SheetStatusBar *statusBar() const { return m_statusBar; }
    Sidebar *navigator() const { return m_navigator; }
    SidebarSplitView *sidebarSplit() const { return m_sidebarSplit; }
    QLabel *bannerLabel() const { return m_bannerLabel; }
    SheetWatch &sheetWatch() { return m_sheetWatch; }

    // A self-test run: alerts go to the log, the cull-mode question and the wait-for-stacks
    // sheet are not shown, and the session is never saved.
    bool quiet = false;
    // Set once the start-up operation has run. Until then (a launch at login waits for the
    // first reopen) the stored session is still the user's: an empty one must not replace it.
    bool sessionSettled = false;
    bool maySaveSession() const { return !quiet && (sessionSettled || !tabs.isEmpty()); }

    // The open tabs in tab-bar order, and the shown one's index (-1 while there is none).
    QList<std::shared_ptr<SheetTab>> tabs;
    int currentTab = -1;
    // The grid position of the current photo and its member within that group's stack.
    int position() const { return m_position; }
    int member() const { return m_member; }


    // Makes `tab` (already at currentTab) the shown sheet and brings the window in step.
    void show(const std::shared_ptr<SheetTab> &tab, bool keepPictures);
    // Puts `library` (wired) in place of the shown tab's `old` one, carrying the view
    // settings, the selection (`select` by path, none: the present one) and the scroll.
    void install(const std::shared_ptr<Library> &library, const std::shared_ptr<Library> &old,
                 const std::optional<QSet<QString>> &select, bool keepPictures);
    // Gives a new library the shared undo stack and the controller's callbacks; returns it.
    std::shared_ptr<Library> wire(std::shared_ptr<Library> library);
    // A custom sort's reader of photo contexts, bound to `library` (weakly).
    static std::function<Variables::Context(int photo)> contextFor(const std::shared_ptr<Library> &library);

    // Back from the loupe to the contact sheet.
    void showGrid();

    // The Home screen covers the window while shown; a title set meanwhile waits.
    bool homeShown = false;
    std::optional<QString> titleBeforeHome;


    // The filter a running review of the sheet narrowed away from, restored when the
    // review ends; a rescan of the same sheet keeps the review running.
    std::optional<SheetFilter> reviewSaved;

    // Hides the banner and stops its timer.
    void hideBanner();

    CullMode &cullMode() const { return *m_cullMode; }

    CullPace &cullPace() const { return *m_cullPace; }
    // The moves the pace counts, and the place a jump across the sheet left.
    const QList<QDateTime> &moveTimes() const { return m_moveTimes; }
    std::optional<int> jumpedFrom() const { return m_jumpedFrom; }
    // The clock the pace reads; tests set their own.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

    // "showLightroomEdits": true unless a Boolean false is stored.
    static bool showEditsOn();
    // A warning alert whose informative text is the error's.
    void showError(const QString &title, const std::exception &error);
    // The operation photos, or none after the "No photos selected" alert.
    std::optional<QList<int>> needPhotos(const QString &verb);


    // ---- Dropped and handed-over files ---------------------------------------------------


    // ---- Selection, culling keys and advance (CullKeys) ---------------------------------

    // Where the user is, besides position() and member(): the loupe's stack cycling, the
    // direction of the last move (-1 back, 1 on) and the members of the current stack
    // shown so far. They change through the selection steps below and the loupe's moves.
    int cycling() const { return m_cycling; }
    int direction() const { return m_direction; }
    const QSet<int> &seenInStack() const { return m_seenInStack; }

    CullKeys &cullKeys() const { return *m_cullKeys; }
    // The grid's delegate: the selection changes go to the culling keys.
    void didSelectItems(const QSet<int> &items) override;
    void didDeselectItems(const QSet<int> &items) override;


    // ---- Culling keyboard (CullKeys) -----------------------------------------------------


private:
    // Members that the preview strip and the loupe's moves fill in; minimal here.

    int m_cycling = 0;
    int m_direction = 1;
    QSet<int> m_seenInStack{0};

public:
    // ---- Reference photo and mirrored zoom (ReferencePhoto.cpp) -------------------------

    // The reference photo of the two-pane layouts and lock scrolling.
    ReferencePhoto &reference() const { return *m_reference; }
    // The full image held for zooming the reference pane, with its file.
    const std::optional<std::pair<QString, QImage>> &referenceFull() const { return m_referenceFull; }

private:
    friend class ReferencePhoto;
    // Declared before m_preview: it outlives the preview window, whose callbacks reach it.
    std::unique_ptr<ReferencePhoto> m_reference;
    std::optional<std::pair<QString, QImage>> m_referenceFull;

public:
    // ---- In-sheet magnifier and Lightroom edits (SheetMagnifier) -------------------------

    SheetMagnifier &sheetMagnifier() const { return *m_sheetMagnifier; }

private:

public:
    // ---- Folder changes, drops and pastes, file commands (FolderChanges.h) and the time
    //      strip (TimeStripControl.h) -----------------------------------------------------

    FolderChanges &folderChanges() const { return *m_folderChanges; }
    TimeStripControl &timeStripControl() const { return *m_timeStripControl; }


    // ---- Panels: the role PanelWindows; the function here forwards to it ----------------
    PanelWindows &panelWindows() const { return *m_panelWindows; }


    // ---- Settings window and keyboard shortcuts: the role SettingsPanels; the functions
    //      here forward to it ---------------------------------------------------------------
    SettingsPanels &settingsPanels() const { return *m_settingsPanels; }


    // ---- Metadata panels, the Info window and templates: the role MetadataPanels; the
    //      functions here forward to it ---------------------------------------------------
    MetadataPanels &metadataPanels() const { return *m_metadataPanels; }


private:
    // The tool windows, the metadata windows and the settings window; they read the
    // members here as the controller's own.
    friend class PanelWindows;
    friend class MetadataPanels;
    friend class SettingsPanels;
    std::unique_ptr<PanelWindows> m_panelWindows;
    std::unique_ptr<MetadataPanels> m_metadataPanels;
    std::unique_ptr<SettingsPanels> m_settingsPanels;

public:
    // ---- One photo's variable context (MainController_Contexts.cpp) --------------------

    // Variable contexts (SheetTargets_Contexts.cpp).

    // ---- Sheet output and find commands (SheetOutput.h, FindCommands.h) -----------------

    // Upload, share, e-mail, editing in other applications, the Content Credentials panels
    // and metadata snapshots.
    SheetOutput &sheetOutput() const { return *m_sheetOutput; }
    // Find and replace, and search this computer.
    FindCommands &findCommands() const { return *m_findCommands; }

    // ---- Content Credentials panel (SheetOutput_Credentials.cpp) ------------------------


    // ---- Search this computer (FindCommands_SearchComputer.cpp) -------------------------


    // ---- Content Credentials certificate pane (SheetOutput_CredentialsCertificate.cpp) --


    // ---- Editing in other applications (SheetOutput_EditIn.cpp) -------------------------


    // ---- Upload, share and e-mail (SheetOutput_Share.cpp) -------------------------------


    // ---- Metadata snapshots (SheetOutput_Snapshots.cpp) ---------------------------------


    // ---- Find and replace (FindCommands_Run.cpp, FindCommands_Panel.cpp) ----------------


private:
    friend class FindCommands;
    friend class SheetOutput;
    // Declared after the hooks they read (desktopSearch, delivery), so that they are
    // destroyed first.
    std::unique_ptr<SheetOutput> m_sheetOutput;
    std::unique_ptr<FindCommands> m_findCommands;

public:

    // ---- Keyboard shortcuts: forwarded to SettingsPanels --------------------------------

    // ---- Home screen (MainController_Home.cpp) -------------------------------------------

    // Lays `home` over the whole window (the window root owns it, replacing a Home screen
    // already up) and titles the window "Korvelo"; the title from before the first showing
    // comes back with hideHome(). Without a window root `home` is deleted and nothing shows.
    void showHome(QWidget *home);

    // ---- Projects and people (ProjectsAndPeople.cpp, _People.cpp, _PersonSheet.cpp) ------

    ProjectsAndPeople &projectsAndPeople() const { return *m_projectsAndPeople; }
    // Forwarders to projects and people.

private:
    friend class ProjectsAndPeople;
    // Forwarders to projects and people.
    std::unique_ptr<ProjectsAndPeople> m_projectsAndPeople;
    QPointer<ProjectPanelView> m_projectPanel;
    QPointer<ProjectPanelModel> m_projectPanelModel;

public:

signals:
    // A burst of folder changes was applied to the sheet, or dropped as stale.
    void folderChangesApplied();
    // A drop, paste or photo drop ended and reported.
    void fileTaskFinished();

private:
    friend class FolderChanges;
    friend class TimeStripControl;
    std::unique_ptr<FolderChanges> m_folderChanges;
    std::unique_ptr<TimeStripControl> m_timeStripControl;

public:
    // ---- Menu commands (MainController_MenuCommands.cpp) and the photo context menu
    //      (MainController_PhotoMenu.cpp) ----------------------------------------------

    // The View menu's filters, each with a sheet shown: the view (Selected shows the
    // selection of that moment); the star filter by an item's tag (0 every rating, 5 five
    // stars only, 1 to 4 that many or more); the class filter by tag (-1 every class, else
    // that one class, 0 none).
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

    // The right-click menu of photos, made afresh for each opening (the caller owns it).
    // Its items send their commands through sendCommand.
    QMenu *photoMenu();
    // The grid's context menu for a clicked cell (none: empty space): the clicked cell
    // becomes the only selected one unless selected already; then the photo menu, or with
    // no selection the paste item alone while files are on the clipboard, else none.
    QMenu *gridMenu(std::optional<int> item);
    // The loupe's context menu: the photo menu for the current photo, with the preview
    // window made active first so that the commands address that photo; none without one.
    QMenu *loupeMenu();
    // Where the context menus' items go: the shell answers them like the main menu's.
    std::function<void(CommandAction &item)> sendCommand;

private:
    QMenu *photoMenu(bool addressesLoupe);

public:

signals:
    // The user asked for the settings window, on the page "prefsPane" names.
    void preferencesRequested();
    // banner() changed.
    void bannerChanged();
    // A clipping overlay computation ended, applied or dropped as stale.
    void clippingDone();

private:
    // Members the loupe and the sheet commands fill in; minimal here.

    // The grid's data source.


    // ---- Main window, sheet tabs and sessions (members) ----------------------------------
    void buildWindow();
    void wireNavigator();
    void wireSheetViews();
    void showBannerLabel();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A newly shown sheet whose stacking ends this soon needs no waiting sheet.
    static constexpr std::chrono::milliseconds stacksOpenedWait{1000};
    void showTab(const std::shared_ptr<SheetTab> &tab, bool keepPictures, bool sameSheet);
    // An untitled tab's window: `title` ("Open Folder", or the project whose panel shows).
    void showUntitled(const QString &title);
    void restorePlace(const SheetTab &tab);
    void handOverWatch(const std::shared_ptr<SheetTab> &tab);
    void handMapsToPipeline();
    void resetCulling();
    void sidecarEdited(const QString &file);
    // Shows a sentence in a red banner as long as the controller lives (the backup helpers
    // call it on the main thread).
    std::function<void(const QString &)> redBanner();
    bool isCurrent(const std::weak_ptr<Library> &library) const;
    void infoReady();
    std::optional<int> currentPhotoIndex() const;
    void metadataReady(const std::shared_ptr<Library> &library);
    void stackProgress();
    void stacksReady();
    void holdPlace();
    void rebuildPositions();

    // Loupe tools.
    void wirePreview();

    friend class LoupeClipping;
    friend class LoupeTools;
    friend class SheetMagnifier;
    // Declared before the preview window so that they go after it: its views call into them.
    std::unique_ptr<LoupeTools> m_loupeTools;
    std::unique_ptr<LoupeClipping> m_loupeClipping;
    std::unique_ptr<SheetMagnifier> m_sheetMagnifier;
    std::unique_ptr<PreviewWindow> m_preview;
    std::optional<QPointF> m_zoomPendingAt;
    std::optional<std::pair<QString, QImage>> m_heldFull;
    std::optional<QString> m_fullLoading;

    // The window and its views, which it owns; they live as long as the controller.
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<ImagePipeline> m_ownPipeline;
    SheetContainer *m_sheet = nullptr;
    SheetTabBar *m_tabBar = nullptr;
    SheetToolbar *m_toolbar = nullptr;
    TimeStrip *m_timeStrip = nullptr;
    EmptySheet *m_emptySheet = nullptr;
    SheetLoupe *m_sheetLoupe = nullptr;
    SheetStatusBar *m_statusBar = nullptr;
    Sidebar *m_navigator = nullptr;
    SidebarSplitView *m_sidebarSplit = nullptr;
    WindowRoot *m_windowRoot = nullptr;
    QLabel *m_bannerLabel = nullptr;
    SheetWatch m_sheetWatch;
    std::weak_ptr<SheetTab> m_watchedTab;
    std::unique_ptr<StackWaitSheet> m_stackWait;
    // Tabs, opening folders and sessions; it reads the members here as the controller's own.
    friend class SheetTabs;
    std::unique_ptr<SheetTabs> m_sheetTabs;
    QHash<QString, int> m_visiblePosition; // grid position of each photo path
    std::optional<QSet<int>> m_heldSelection;
    std::optional<int> m_heldCurrent;
    int m_position = 0;
    int m_member = 0;
    // Culling pace.
    std::optional<int> m_jumpedFrom;
    std::optional<int> m_lastCullPosition;
    QList<QDateTime> m_moveTimes;
    qint64 m_lastMoveKey = -1;

    // The culling keys, the cull mode and pace, and the status line with its backup part.
    friend class CullKeys;
    friend class CullMode;
    friend class CullPace;
    friend class SheetStatus;
    friend class BackgroundStatus;
    std::unique_ptr<CullKeys> m_cullKeys;
    std::unique_ptr<CullMode> m_cullMode;
    std::unique_ptr<CullPace> m_cullPace;
    std::unique_ptr<SheetStatus> m_sheetStatus;
    std::unique_ptr<BackgroundStatus> m_backgroundStatus;

    std::shared_ptr<Library> m_library;
    QPointer<GridView> m_grid;
    Mode m_mode = Mode::grid;
    std::optional<int> m_currentPhoto;
    QImage m_fullImage;   // the loupe's full-size picture
    bool m_zoomPending = false;

    // The pipeline's thumbnails and its copies fitted to the grid's picture box, by photo
    // path, each turned into a pixmap once.
    ImagePixmaps m_thumbPixmaps;
    ImagePixmaps m_fittedPixmaps;
    QSet<QString> m_sentToLiveRequests;

    // Thumbnail offer.
    QPointer<ThumbOfferBar> m_thumbOffer; // deleted with the controller unless a container took it
    ImagePipeline *m_pipeline = nullptr;

    // Banner.
    Banner m_banner;
    std::unique_ptr<QTimer> m_bannerTimer;

    // Alerts.
    AlertRunner m_alertRunner;

    // Status line, backup status and the toolbar's filter.
};
