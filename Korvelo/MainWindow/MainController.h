#pragma once

#include "Korvelo/Common/Alert.h"
#include "Korvelo/Common/ImagePixmaps.h"
#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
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

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct CustomSort;
struct MetadataTemplate;
struct SequenceNumber;
class CommandAction;
class CredentialsModel;
class DesktopSearch;
class EmptySheet;
class FindCommands;
class FindModel;
class HostedWindow;
class ImagePipeline;
class Library;
class LoupeView;
class OperationQueue;
class Orientation;
class PreviewWindow;
class ProjectPanelModel;
class ProjectPanelView;
class QLabel;
class QMenu;
class QKeyEvent;
class QMainWindow;
class QTimer;
class QUndoStack;
class SheetContainer;
class SheetLoupe;
class SheetOutput;
class SheetStatusBar;
class SheetTabBar;
class SheetToolbar;
class Sidebar;
class SidebarSplitView;
class SigningCertificate;
class TemplateWindows;
class StackWaitSheet;
class TimeStrip;
class WindowRoot;

// The main window's controller: it owns the shown sheet and carries out the sheet's
// commands. Its members are grouped by topic, each group in its own
// MainController_<Topic>.cpp.
//
// Threads: main thread only.
class MainController : public QObject, public GridDataSource, public GridDelegate
{
    Q_OBJECT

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

    // ---- Grid data source (MainController_DataSource.cpp) -------------------------------

    // The contact sheet the controller fills and answers for; not owned.
    GridView *grid() const { return m_grid; }
    void setGrid(GridView *grid);

    int numberOfItems() const override;
    void fillCell(int item, PMCellView &cell) override;
    // A miss asks the pipeline for the thumbnail; its arrival repaints the cell.
    QPixmap thumbnail(int item) override;
    // The pipeline's copy fitted to the grid's picture box, turned into a pixmap once per
    // copy rather than on every paint.
    QPixmap fittedThumbnail(int item, QSize pixels, qreal ratio) override;

    // The label lines under the photo with this index, one per template of
    // "thumbnailLabels".
    QStringList labelLines(int index);
    // The photo's IPTC values for its labels, read again only when the file holding its
    // metadata changed since the last read.
    QMap<QString, QString> labelIPTC(const Photo &photo);
    // Cancels the thumbnail loads of cells that left the view; called when the grid
    // scrolls.
    void dropThumbsOutOfView();

    // Standardised paths of the photos sent as live requests.
    QSet<QString> &sentToLiveRequests() { return m_sentToLiveRequests; }

    // The photo indices of every member of the selected cells.
    QList<int> selectedPhotos() const;
    // The photo indices a sheet action applies to: the shown photo of each selected cell
    // while stacks show, else every member.
    QList<int> actionPhotos() const;
    // The photo indices an operation acts on: the current photo in the loupe, else the
    // action photos in visible order.
    QList<int> opPhotos() const;
    // The highest rating among a stack's members other than the one on show.
    int insideRating(int position) const;
    // The distinct classes of a stack's other members, without none and the shown
    // photo's own, ascending.
    QList<int> insideColors(int position) const;

    // ---- Loupe tools --------------------------------------------------------------------
    // The bar and exposure read-ahead (MainController_LoupeInfo.cpp), zoom targets
    // (_ZoomTargets.cpp), the face strip (_FaceStrip.cpp), crop and straighten (_Crop.cpp).

    // The preview window whose pane is the loupe, made on first use and kept.
    PreviewWindow *preview();
    // Shows the stack at a visible position in the loupe on one of its members.
    void showInLoupe(int position, int member);

    // Fills the loupe bar (name and place, exposure, badges) and the stack panel.
    void updateLoupeInfo();
    // Reads the readouts of `including` and the next five stacks in the background.
    void prefetchExposures(const std::optional<QString> &including);
    // The cached readout, else one built from the photo's facts, else empty after asking
    // for a read.
    QString exposureText(const QString &url);
    // Readouts by file path; an empty text was read and has nothing to show.
    const QHash<QString, QString> &exposures() const { return m_exposures; }
    // The paths of the batch being read.
    const QSet<QString> &exposuresReading() const { return m_exposuresReading; }
    // Reads a file's readout on the exposure queue; tests count or hold the reads.
    std::function<QString(const QString &path)> readExposure;
    // The badge line (stars, colour class, rejection) as rich text, at a point size, with
    // the colour-class name; the application shell installs it, none leaves the field empty.
    std::function<QString(const Photo &photo, double size, bool includeLabelName)> badgeLine;

    // "zoomPriority" as the words "last", "face" and "centre", each at least once.
    static QStringList zoomOrder();
    // Where a zoom on a photo may go, as fractions of the picture, in zoom order.
    QList<QPointF> zoomTargets(const QString &url);
    // Steps through the current photo's targets while Z is held (-1 Left, +1 Right).
    void cycleZoomTarget(int step);
    void smartZoomToggled();
    // The photo whose targets are being stepped through, and the target shown.
    struct ZoomCycle
    {
        QString url;
        int index = 0;
    };
    const std::optional<ZoomCycle> &zoomCycle() const { return m_zoomCycle; }
    // Where the user last zoomed on each photo, as fractions.
    QHash<QString, QPointF> lastZoomSpot;
    // Set when Z is pressed on a zoomed picture: Z's release then zooms out.
    bool zoomOutOnZUp = false;
    // The zoom factor, 1 being one photo pixel per screen pixel.
    double zoomAmount = 1;
    // Z while not zoomed: smart zoom goes to the first target and moves to the largest
    // face when detection ends late; otherwise the followed face's centre or the middle.
    void zoomToTarget();
    // Zooms so that `fraction` of the picture lies under the click or the loupe's centre,
    // from the held full image or the loupe preview at once, sharper when the full load ends.
    void zoomIn(QPointF fraction, std::optional<QPointF> atClick);
    // The full-size load's arrival for `url`.
    void fullImageArrived(const QString &url, const QImage &image);
    // The width the zoom amount refers to when `picture` is a smaller preview of the photo;
    // none when the picture counts as full size.
    std::optional<double> fullWidth(int photo, QSizeF picture) const;
    // Follow face: locks the face under a zooming click, or releases the lock on a miss.
    void lockFaceAt(QPointF fraction);
    // Follow face: finds the locked face again on the new current photo and zooms to it.
    void followLockedFace();
    const std::optional<IdentifiedFace> &lockedFace() const { return m_lockedFace; }
    // The followed person's face centre in the current photo; the people scan sets it.
    std::function<std::optional<QPointF>()> personFaceCentre;

    // The preview's face finder (made on first use with one that sees no faces).
    FaceFinder &faces();
    void setFaceFinder(std::unique_ptr<FaceFinder> finder) { m_faces = std::move(finder); }
    // Fills the side panel's face strip with the current stack's frames around the current
    // one, the followed face cut from each.
    void refreshFaceStrip();
    // The face strip's pick: shows the stack member in that cell, keeping the zoom.
    void pickFaceCell(int cell);
    int faceGeneration() const { return m_faceGeneration; }
    // The first frame of the strip's window, in the stack.
    int faceWindowStart() const { return m_faceWindowStart; }
    // The window of at most 12 frames around `current` in a stack of `count`: its start.
    static int faceWindow(int count, int current);

    // Crop tool keys: Return and Enter apply, Esc puts the crop back, X turns it.
    bool cropKey(int key, const QString &text);
    void cropToolToggled();
    void toggleCropPreview();
    void cropShapeChanged();
    void cropShapeChangedQuietly();
    void cropShieldToggled();
    void straightenSlid();
    void straightenTyped();
    void cropClear();
    void cropCopy();
    void cropPaste();
    std::optional<double> currentCropAspect();
    void addCustomCropShape();
    void fitCropToShape();
    void straighten(double angle, bool save);
    void refreshCropAndClipping();
    // Stores a crop shown over the current photo; the whole picture unturned clears it.
    void cropChanged(const QRectF &rect, double angle);
    QSizeF cropPictureSize(int photo);
    Orientation shownOrientation(int photo);
    QList<int> opPhotosForCrop() const;
    const std::optional<Crop> &copiedCrop() const { return m_copiedCrop; }
    std::optional<double> cropAspectOverride() const { return m_cropAspectOverride; }
    // Asks for a custom shape's width and height; none when cancelled. Tests answer it.
    std::function<std::optional<std::pair<QString, QString>>()> askCustomShape;
    // Reads a typed number: "," as ".", white space trimmed; only finite numbers.
    static std::optional<double> typedNumber(QString text);

    // ---- Loupe switching, preview coordination, zoom and chrome (MainController_Loupe.cpp,
    //      _PreviewStrip.cpp, _LoupeZoom.cpp, _PreviewChrome.cpp) ------------------------

    // Shows visible position `position` in the preview window, from the top of its stack,
    // and makes that window key unless `quiet`. Out of range does nothing.
    void showLoupe(int position);
    // Called whenever the current photo's loupe picture is shown (the self-tests watch it).
    std::function<void(const QString &url)> onLoupeShown;
    // The pipeline's deliveries of a loupe picture and of a thumbnail.
    void loupeImageArrived(const QString &url);
    void thumbArrived(const QString &url);
    // Moves along the film strip (wrapping with "wrapAround"), or through the sheet when
    // the strip does not hold the current position.
    void stepInPreview(int delta);
    void previewPrevious() { stepInPreview(-1); }
    void previewNext() { stepInPreview(1); }
    void jumpToStripRow(int row);
    // Jumps without the culling pace counting the jump as a move.
    void jumpInPreview(int position);
    // Shows another member of the current stack.
    void selectInStack(int member);
    void previewSelect();
    void previewDeselect();
    // The grid positions the film strip lists, in order.
    const QList<int> &stripPositions() const { return m_stripPositions; }
    PreviewStripItem stripItem(int position) const;
    // The files whose loupe pictures are worth keeping around the current photo, nearest
    // first, each once.
    QList<QString> ring() const;
    // The grid follows the loupe's position (alone in the selection when at most one
    // cell was selected).
    void followInGrid();
    void selectInGrid(int position);

    // Title, progress, zoom read-outs, info text and histogram of the preview window.
    void refreshPreviewChrome();
    // The side panel's info text: the "infoText" template filled for the photo, or the
    // standard label and value lines; the file name alone without capture facts.
    QString infoText(const Photo &photo, const std::optional<PhotoInfo> &info);

    // The eleven zoom amounts steps move along, 0.25 to 8.
    static const QList<double> &zoomLadder();
    // "zoomAmount" when it is a ladder amount, else 1.
    static double storedZoomAmount();
    // The fitted picture's pixel width over the photo's width as shown; none without
    // capture facts or a fitted picture.
    std::optional<double> fitScale();
    // One step in (1 or more) or out along the ladder; from fit, to the amount just beyond
    // the fit scale.
    void zoomStep(int step, std::optional<QPointF> at);
    void presetZoom(double amount);
    void setZoomAmount(double amount);
    // Back to the whole picture, restoring the amount from before a run of steps.
    void zoomToFit();
    void zoomSliderMoved();
    void zoomModeChanged();
    void zoomClicked(QPointF fraction);
    // Stores "keepZoom", "lockScrolling" and "followFace" from the side panel.
    void lockToggled();
    void rememberZoomSpot();
    // Shows the new current photo, keeping the zoom centre or the followed face when asked.
    void moveKeepingZoom();
    std::optional<double> amountBeforeSteps() const { return m_amountBeforeSteps; }

    // The toolbar's layout control, and the layouts and full view of the preview window.
    void previewLayoutChanged();
    void setPreviewLayout(PreviewLayout layout);
    void previewFullView();
    void previewRestore();
    // The reference photo's side of a layout change (making the current photo the
    // reference and showing it), wired by the reference pane's owner.
    std::function<void()> onLayoutChanged;
    // The toolbar's commands handled elsewhere (info, edit, copy, delete, share, swap,
    // "All Reviewed"), wired by their owners.
    std::function<void(PreviewToolbar::Action)> onPreviewTool;

private:
    void leaveLoupe();
    bool currentIs360(int photo) const;
    void showBestPicture(const QString &url);
    void jumpTo(int position);
    QList<int> ringPhotos() const;
    std::optional<double> shownPixelWidth(int photo);
    bool zoomedOrPending() const;
    QPointF faceOrMiddle() const;
    std::optional<QPointF> clickFor(std::optional<QPointF> fraction);
    void takeZoomAmount(double amount);
    QString zoomPercentText();
    int stripPlace() const;
    void wireLoupe();

    QList<int> m_stripPositions;
    bool m_stripSelectedOnly = false;
    bool m_returningFromPreview = false;
    std::optional<double> m_amountBeforeSteps;

public:
    // ---- Rotation and clipping (MainController_Rotate.cpp, MainController_Clipping.cpp) --

    // Turns each photo from its orientation to transform(orientation), as one undo step
    // "Rotate"; beeps without a sheet or photos.
    void rotate(const QList<int> &indexes, const std::function<Orientation(Orientation)> &transform);
    void rotateSelection(bool clockwise);
    void mirrorSelection(bool horizontal);
    void previewRotateCW() { rotateSelection(true); }
    void previewRotateCCW() { rotateSelection(false); }

    // The loupe's clipping control: 0 off, 1 highlights, 2 shadows, 3 both.
    // The side panel's control holds it.
    int clippingSegment() const;
    void setClippingSegment(int segment);
    // The control's action.
    void clippingChanged() { refreshClipping(); }
    // Computes the overlay of the picture the loupe shows in the background.
    void refreshClipping();
    // The overlay the loupe's clipping layer shows; null while hidden.
    const QImage &clippingOverlay() const { return m_clippingOverlay; }

    // ---- Variable contexts (MainController_Contexts.cpp) --------------------------------

    // The contexts that template variables of renames, copies, exports, sharing and mail
    // are expanded against, one per position of the shown sheet, in order: the photo's
    // facts (read now when the background read has not brought them yet), its cull
    // values, its IPTC values once every queued write has reached its files, and its
    // place in the batch (index from 1, total). Blocks on the sheet's write queue; a
    // sheet must be shown unless `positions` is empty.
    QList<Variables::Context> contexts(const QList<int> &positions) const;
    // The same for any sheet's Library.
    static QList<Variables::Context> contexts(Library &library, const QList<int> &positions);

    // ---- Thumbnail offer and commands (MainController_ThumbOffer.cpp) -------------------

    // "thumbOfferOn": whether a network sheet may be offered its thumbnails; true unless
    // a Boolean false is stored.
    static bool thumbOfferOn();
    // The offer bar, made with the controller; the owner places it over the grid.
    ThumbOfferBar *thumbOffer() const { return m_thumbOffer; }
    // The picture loader whose orientation overrides key the shown sheet's thumbnails;
    // set by the owner. Without one every photo is taken in its file's own orientation.
    ImagePipeline *pipeline() const { return m_pipeline; }
    // Its arrived thumbnails repaint their cells.
    void setPipeline(ImagePipeline *pipeline);

    // Hides the bar and connects its buttons. Called once, at creation.
    void setUpThumbOffer();
    // Decides afresh whether the shown sheet gets the offer; called each time a sheet tab
    // is shown, after the pipeline took the sheet's maps. The missing thumbnails are
    // looked up in the background and the bar shows later, if at all.
    void updateThumbOffer();
    // The bar's buttons.
    void thumbOfferBuild();
    void thumbOfferNotNow();
    void thumbOfferNever();
    // Starts building once the cache is known to have room; otherwise asks the user
    // whether to build what fits, open the caching settings or cancel.
    void startThumbBuild(const QList<ThumbItem> &items, const QString &key, const QString &title);
    // The navigator's "Build Thumbnails" for folders, alone or with their subfolders.
    void buildThumbnails(const QStringList &folders, bool recursive);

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

    // ---- Scanning (MainController_Scan.cpp) ---------------------------------------------

    // The photos of the folders and all their subfolders, read in the background. When
    // the reading takes more than half a second a modal panel shows its progress with a
    // Cancel button; none when cancelled. Returns when the reading ends.
    std::optional<QList<Photo>> scanWithCancel(const QStringList &folders);



    // ---- Selection and operation targets (MainController_Targets.cpp) -------------------
    // A cell is one visible group of the sheet; its first member is the photo it shows.

    // The sheet shows stacks now: stacked, and the filter doesn't narrow or stacks stay
    // while filtering.
    bool isStacked() const;
    // The known project (its folder listed under "projects") that holds the sheet.
    std::optional<Project> projectHere() const;
    // The Select menu. Select All and Select Others do nothing while previewKey();
    // Select Others, Select Tagged and selectWhere leave the loupe for the grid.
    void selectAll();
    void selectOthers();
    void selectTagged();
    // The cells whose shown photo passes `test`; beeps when none does.
    void selectWhere(const std::function<bool(const Photo &)> &test);
    // The cells holding a photo listed under "transferredPaths"; the loupe stays.
    void selectTransferred();
    // Forgets the transferred marks of the operation photos, or of the whole sheet when
    // none is chosen.
    void clearTransferred();
    // The tests of Select by Rating (tag 6 "Any Rating", 0 "Unrated", 1 to 5) and Select
    // by Color Class (tag 9 "Any Color Class", 0 "No Color Class", 1 to 8), Select
    // Rotated and Select Cropped.
    static std::function<bool(const Photo &)> ratingTest(int tag);
    static std::function<bool(const Photo &)> classTest(int tag);
    static bool isRotated(const Photo &photo);
    static bool isCropped(const Photo &photo);

    // ---- Status line and backup status (MainController_Status.cpp, _Backup.cpp) --------

    // Runs after every change of selection, filter, sort, grouping or shown tab.
    void updateStatus();
    // Rebuilds the status line below the sheet (and the backup part first).
    void refreshStatus();
    // The status line's text for the shown sheet, its parts joined by "  ·  ".
    QString statusLine();
    // Called by updateStatus(); the toolbar set-up points it at refreshStatus().
    std::function<void()> onStatusChanged;
    // Given the first operation photo's path by updateStatus(); set by whoever opens the
    // Content Credentials panel, which loads it while the panel shows and holds another file.
    std::function<void(const QString &photo)> onCredentialsPhoto;
    // Rebuilds the navigator's background rows (redrawn only when a title, detail or
    // fraction changed) and the status line's backup label. Called on every change the
    // backup queue, its activity feed and the thumbnail builder announce.
    void refreshBackupStatus();
    // Where the background rows of features not built into the window come from, wired
    // as their owners arrive; unset ones give no rows.
    struct BackgroundSources
    {
        std::function<QList<TaskRow>()> peopleScanner;
        // Live-request photos of the project at this home folder not yet in a batch.
        std::function<int(const QString &projectHome)> unbatchedLiveRequests;
        // Job files waiting for the Lightroom plug-in, and when it last reported.
        std::function<int()> lightroomWaiting;
        std::function<std::optional<QDateTime>()> lightroomSeen;
    };
    BackgroundSources backgroundSources;

    // ---- Sheet toolbar, filter, sort and grouping (MainController_Toolbar.cpp) ----------

    // Connects the toolbar's controls and the status bar's "Show All"; once, at creation.
    void setUpToolbar();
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
    // Called after every filter change; the toolbar set-up points it at refreshToolbar().
    std::function<void()> onFilterChanged;
    // The "Edit Custom Sorts…" item; the constructor points it at openCustomSorts().
    std::function<void()> showCustomSorts;
    // The panel's change handler: stores the edited sorts; a sheet sorted by one takes its
    // new definition, or capture time when it was deleted.
    void customSortsEdited(const QList<CustomSort> &sorts);
    // Rebuilds the positions and the grid around photo `keeping` (none: the first cell),
    // keeping the selected photos selected in the grid. After the sheet's groups changed,
    // `selected` are the photos selectedPhotos() gave before: the grid's cells then stand
    // for other photos.
    void regroup(std::optional<int> keeping) { regroup(keeping, selectedPhotos()); }
    void regroup(std::optional<int> keeping, const QList<int> &selected);
    // Sorting and stacking commands of the toolbar and the menus.
    void setSort(SortMethod sort, bool reverse);
    void setCustomSort(const QString &name, bool reverse);
    void setStacked(bool on, bool remember);
    void toggleStacksShown();

    // ---- Main window, sheet tabs and sessions -------------------------------------------
    // Construction (MainController_Window.cpp), tabs (_Tabs.cpp), showing a sheet
    // (_Show.cpp), opening folders (_Open.cpp), sessions (_Session.cpp), a library's
    // callbacks (_Wiring.cpp), cull mode and culling pace (_CullMode.cpp).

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

    // Makes `folders` a sheet: reuses a tab showing the same folders, else builds a new
    // library (reading subfolders with `recursive`, or when the folders hold photos only
    // below their top level), decides stacks or one by one (asking when `ask` allows),
    // and places it in the shown tab or, with `newTab`, a new one; `background` adds a new
    // tab without showing it and leaves the Home screen up.
    void open(const QStringList &folders, bool ask, bool newTab, bool recursive, bool background);
    // Asks for folders on the main window and opens them; remembers "Include subfolders".
    void pickFolderForTab(bool newTab);
    // An untitled tab, made current and shown.
    void newTab();
    void selectTab(int index);
    // Waits for the tab's writes, removes it; the last tab closed leaves an untitled one.
    void closeTab(int index);
    // Keeps one tab (none: the current one) and closes every other after its writes.
    void closeOtherTabs(std::optional<int> keeping);
    // Reads the shown sheet's folders again; `select` (photo paths) is selected after,
    // none keeping the selection. Nothing for an untitled tab.
    void rescan(const std::optional<QSet<QString>> &select);
    // Tabs whose folders lie in or hold one of `folders` are rescanned (the shown tab in
    // the grid) or marked stale.
    void ingestFinished(const QStringList &folders);
    bool currentTabIsUntitled() const;

    // Stores the shown tab's selection, scroll offset and position into its record.
    void saveTabState();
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

    void refreshTabBar();
    // One title per tab (none: untitled), names of enclosing folders added where two
    // tabs would otherwise read the same.
    static QStringList tabTitles(const QList<const Library *> &libraries);
    void setTitle(const QString &title);
    void updateTitle();
    void focusSheetSoon();
    // Back from the loupe to the contact sheet.
    void showGrid();

    // The Home screen covers the window while shown; a title set meanwhile waits.
    bool homeShown = false;
    std::optional<QString> titleBeforeHome;
    void hideHome();

    // "sessionTabs" and "sessionCurrentTab": the tabs showing a sheet, and which of them
    // showed. Restoring opens the saved tabs that still exist; true when any opened.
    void saveSession();
    bool restoreSession();
    // The window is closing: the session is saved and every sheet's writes finish first.
    void windowWillClose();

    // The filter a running review of the sheet narrowed away from, restored when the
    // review ends; a rescan of the same sheet keeps the review running.
    std::optional<SheetFilter> reviewSaved;

    // Hides the banner and stops its timer.
    void hideBanner();

    // Cull mode: remembered per sheet key in "cullMode", a default in "cullModeDefault".
    static std::optional<bool> savedMode(const QString &key);
    static void saveMode(const QString &key, bool stacked);
    static std::optional<bool> cullModeDefault();
    // Asks how to cull the sheet `name`; true for In Stacks. "Don't ask again" sets the
    // default.
    bool askMode(const QString &name);

    // Culling pace: moves noted while culling in the loupe give an estimate of the time left.
    void noteCullPosition(int position);
    void noteMove();
    void pausePace();
    static std::optional<QString> timeLeft(const QList<QDateTime> &moves, int remaining);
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

    // The backup log window, on the current project's log (MainController_BackupLog.cpp).
    void showBackupLog();

    // ---- Dropped and handed-over files ---------------------------------------------------

    // Files dropped or handed over to open, selected once they show in `library`.
    struct DropSelection
    {
        std::shared_ptr<Library> library;
        QSet<QString> paths;
        QDateTime made;
    };
    std::optional<DropSelection> dropSelection;
    // Selects the dropped files in the sheet the drop opened, once they are listed there.
    void applyDropSelection();

    // ---- Selection, culling keys and advance (MainController_Selection.cpp,
    //      MainController_Keys.cpp) ------------------------------------------------------

    // Where the user is, besides position() and member(): the loupe's stack cycling, the
    // direction of the last move (-1 back, 1 on) and the members of the current stack
    // shown so far. They change through the selection steps below and the loupe's moves.
    int cycling() const { return m_cycling; }
    int direction() const { return m_direction; }
    const QSet<int> &seenInStack() const { return m_seenInStack; }

    // Whether keyboard commands address the loupe's photo: loupe mode with the preview
    // window active, or no window active.
    bool previewKey() const;

    // The user's selection changes in the grid: the current position follows the highest
    // newly selected cell (and the loupe with it), and the status is refreshed.
    void didSelectItems(const QSet<int> &items) override;
    void didDeselectItems(const QSet<int> &items) override;
    // Makes visible position `position` the current one; the loupe shows it, from the
    // first member of its stack.
    void previewFollowSheet(int position);
    // The left and right arrow keys in the grid (see GridView::stepSelection()).
    void stepSheetSelection(int delta, bool extend);

    // The kinds of culling change after which the loupe may step on, each with its
    // Boolean setting "advanceWhen." followed by the kind's word (off when unset).
    enum class Change { tag, colorClass, rating };
    static QString advanceSetting(Change change);

    // The photos a rating, colour-class or tag command acts on: the loupe's photo when
    // keys address it, else the shown photo of each selected cell, in cell order.
    QList<int> targets() const;
    // The culling commands. `fromKey` says the command came from a key, the only way it
    // asks before changing every photo showing; menus and clicks never ask. A tag of none
    // tags, unless every target is tagged already.
    void setRating(int rating, bool fromKey);
    void setColorClass(int colorClass, bool fromKey);
    void setTag(std::optional<bool> tag, bool fromKey);

    // Asks "<what> all <n> photos?" before a key changes every photo showing, and runs
    // `then` once the user agrees. True when it took the change over (asked); false when
    // the caller should change the photos at once: in the loupe addressed by keys, for
    // one target or none, without a sheet, for a change not made from a key, or when not
    // every photo showing is selected.
    bool wholeSheetByKey(const QList<int> &targets, const QString &what, const std::function<void()> &then,
                         bool fromKey);
    // Steps the loupe to the next photo after a change of this kind, when its setting is
    // on and the change was made in the preview window (or with no window active).
    void advanceIfWanted(Change change);

    // Set only by the built-in self-tests: every call counts as made from a key, and the
    // whole-sheet question takes the change over without asking or acting.
    static inline bool pretendKeyForTest = false;

    // ---- Culling keyboard, stacks and sorts (MainController_CullKeys.cpp,
    //      MainController_Culling.cpp) -------------------------------------------------

    // The culling keyboard: a key pressed in `window` (the main window, the preview window,
    // or none). True when it used the key, which then goes no further; false leaves it to
    // the window and the menus. Keys with Ctrl, Alt or Meta, keys typed into a text field
    // and keys without a sheet are never used.
    bool handleKey(const QKeyEvent &event, const QWidget *window);
    // A key came up. Z's release zooms back out after Z was pressed on a zoomed picture.
    void keyReleased(const QKeyEvent &event);
    // The modifier keys changed: letting Shift go fits a freed crop back to its shape.
    void cropModifiersChanged(Qt::KeyboardModifiers modifiers);
    // Whether the Z key is down, from its own presses and releases (repeats ignored).
    bool zHeld() const { return m_zHeld; }
    // When the culling keyboard last used a key; stamped by the key monitor.
    QDateTime lastKeyActivity;

    // Moves the loupe `delta` frames within the current stack; beeps past either end.
    void cycle(int delta);


private:
    // The key stages of the culling keyboard, each true when it used the key.
    bool loupeCropAndZoomKey(const QKeyEvent &event);
    bool loupeKeyCodeKey(const QKeyEvent &event);
    bool loupeLetterKey(const QKeyEvent &event);
    bool gridKey(const QKeyEvent &event, const QWidget *window);
    bool generalKey(const QKeyEvent &event, bool inLoupe);
    // Z in the loupe: zooms in, or out when the picture is zoomed.
    void toggleZoomByKey();
    void openLoupeAtSelection();
    void flipLoupeCursor();
    bool m_zHeld = false;

private:
    // Members that the preview strip and the loupe's moves fill in; minimal here.
    void rebuildStrip();
    void step(int delta);
    // The shown photo of each selected cell, in cell order.
    QList<int> shownPhotosOfSelection() const;
    // Changes the targets at once, or once the user agreed to change every photo showing;
    // `what` begins the question.
    void cullTargets(const QString &what, const std::function<void(Photo &)> &change, Change kind, bool fromKey);
    // Changes the photos of the shown sheet, then advances when wanted.
    void cull(const QList<int> &photos, const std::function<void(Photo &)> &change, Change kind);

    int m_cycling = 0;
    int m_direction = 1;
    QSet<int> m_seenInStack{0};

public:
    // ---- Reference photo and mirrored zoom (MainController_Reference.cpp) ---------------
    // The two-pane layouts show a chosen reference photo beside the current one; with the
    // side panel's lock scrolling on, panning and zooming one pane repeats on the other.

    // The reference photo by index into the shown sheet's photos; none until chosen. It is
    // kept by file, so a rescan or file change that replaces the sheet's Library keeps the
    // same photo, and it is forgotten once its file is no longer on the sheet.
    std::optional<int> referencePhoto();
    // Shows the reference photo in the reference pane; only with a two-pane layout.
    void refreshReference();
    // The current photo becomes the reference; the single layout turns to side by side.
    void copyToReference();
    // Exchanges the current photo and the reference photo (the toolbar's swap, Tab).
    void swapWithReference();
    // Zooms the reference pane so that `fraction` lies under its last click or centre,
    // from the held full image at once, else once it has loaded.
    void zoomReference(QPointF fraction);
    // Under lock scrolling in two panes: `from` was panned to `fraction`; the other pane,
    // when zoomed, is centred on the same fraction.
    void mirrorPan(QPointF fraction, const LoupeView *from);
    // Under lock scrolling in two panes: the main pane zoomed at `fraction`.
    void mirrorZoom(QPointF fraction);
    // Under lock scrolling in two panes: both panes go back to fit.
    void mirrorEndZoom();
    // The L key: flips lock scrolling and stores it.
    void toggleLockScrolling();
    // The full image held for zooming the reference pane, with its file.
    const std::optional<std::pair<QString, QImage>> &referenceFull() const { return m_referenceFull; }

private:
    struct Reference
    {
        QString path;
        std::weak_ptr<const Library> library; // the sheet `index` was found in
        int index = 0;
    };
    void wireReference();
    void setReferencePhoto(std::optional<int> photo);
    // The layout changed: a two-pane layout without a reference takes the current photo.
    void referenceLayoutChanged();
    bool lockedTwoPanes() const;
    void placeReference(const QImage &image, QPointF fraction, QPointF anchor);
    void referenceFullArrived(const QString &url, const QImage &image, QPointF fraction, QPointF anchor);
    std::optional<Reference> m_reference;
    std::optional<std::pair<QString, QImage>> m_referenceFull;

public:
    // ---- In-sheet magnifier and Lightroom edits (MainController_Magnifier.cpp) ----------

    // The grid's loupe press on a cell: the magnifier shows the stack's top photo at one
    // image pixel per screen pixel around `fraction`, from the preview at hand (stretched
    // to the photo's size) until the full image has loaded.
    void sheetLoupeBegin(int position, QPointF fraction);
    // The file the magnifier shows while the loupe press lasts.
    const std::optional<QString> &sheetLoupeURL() const { return m_sheetLoupeURL; }
    // Shows photos with their Lightroom edits or as shot, stored as "showLightroomEdits",
    // and reloads every picture on show (a zoom keeps its centre).
    void setShowEdits(bool on);
    // The side panel's checkbox, and the sheet toolbar's toggle.
    void showEditsToggled();
    void toggleShowEdits();

private:
    void wireMagnifier();
    void loadSheetLoupeFull(const QString &url);
    // Alt+Ctrl+E during a loupe press switches the edits display.
    void sheetLoupeKey(const QKeyEvent &event);
    std::optional<QString> m_sheetLoupeURL;

public:
    // ---- Folder changes, drops and pastes, file commands and the time strip -------------
    // Folder changes and rescans (MainController_FolderChanges.cpp), files dropped or
    // pasted into a folder (_Drops.cpp, _Paste.cpp, _PhotoDrop.cpp, _FileTask.cpp), file
    // commands on photos (_FileCommands.cpp), the time strip (_TimeStrip.cpp).

    // The sheet watch's report: photo files of the shown sheet's folders that appeared,
    // changed or went away. A rewritten photo reloads its pictures at once; additions and
    // removals gather until a burst has been quiet for folderBurstMs, then patch the sheet
    // in one update.
    void folderChanged(const QSet<QString> &files);
    static constexpr int folderBurstMs = 1500;
    // Patches the shown sheet with files gone and files new (none selected: the present
    // selection), keeping its loaded pictures; rescans when the sheet declines the patch.
    void updateSheet(const QSet<QString> &removed, const QSet<QString> &added,
                     const std::optional<QSet<QString>> &select);
    // A one-folder network sheet is listed again 5 and 20 seconds after it opened, and
    // rescanned (or marked stale) when the folder then holds more photos.
    void recheckNetworkListing(const std::shared_ptr<SheetTab> &tab);
    // A drive mounted at `volume`: sheets that opened empty on it are read again.
    void driveMounted(const QString &volume);
    // Folders dropped on the sheet or added from the navigator join the shown sheet (an
    // untitled tab opens them instead).
    void addFolders(const QStringList &folders);
    // A navigator folder was renamed or moved (`now`) or went away (none): a sheet of it
    // opens it at its new place (or its parent); a sheet holding photos under it rescans.
    void folderMoved(const QString &old, const std::optional<QString> &now);

    // Files dropped on the sheet are copied (verified) into its first folder, asking about
    // each name clash; false when the shown sheet has no folder.
    bool dropFiles(const QStringList &files);
    // The copied files (text/uri-list on the clipboard) are copied into `folder`, each
    // clash taking a free name ("-A", "-B" ...).
    void pasteFiles(const QString &folder);
    // The number of regular files on the clipboard that a paste would copy.
    static int pasteCount();
    // Photos of the shown sheet dragged onto a navigator folder are copied or moved there
    // with their companion files; `done` (self-tests) replaces the failure alert.
    void performPhotoDrop(const QList<Photo> &photos, const QString &folder, bool move,
                          std::function<void()> done);
    // What a drag of the sheet's photos onto `folder` does: nothing when they are all
    // there already, a move within one volume, else a copy.
    Qt::DropAction photoDropOperation(const QList<Photo> &photos, const QString &folder) const;
    // The shown sheet's photos among a drag's files, in the drag's order.
    QList<Photo> photosInDrag(const QStringList &files) const;

    // Copy Files: the operation photos' files on the clipboard, for a file manager's paste.
    void copyFiles();
    // Show in File Manager: the operation photos' own files selected in a file manager.
    void showInFileManager();
    // Move to Trash, after asking (unless "neverWarnDelete"), with every companion file;
    // photos on a volume without a Trash are deleted only when the user agrees.
    void deletePhotos();
    // Plays the trash sound after photos went to the Trash, unless "trashSound" holds
    // false; none plays the sound theme's (tests count the calls instead).
    std::function<void()> playTrashSound;
    // Shows the paths in a file manager; none uses FileManager::showItems (tests record
    // the paths instead).
    std::function<void(const QStringList &paths)> showItems;

    // Shows the time strip when the shown sheet's capture dates span an hour or a time
    // range is chosen, fills it, and hides it otherwise.
    void refreshTimeStrip();

    // ---- Panels (MainController_Panels.cpp) ---------------------------------------------

    // The tool windows kept by a short key, each deleted when it closes: asking again makes
    // a fresh one, whose frame comes back from its saved place.
    QHash<QString, HostedWindow *> panels;
    // Brings the panel kept under `key` forward as it was left, or makes it: `makeView`
    // gets the action that closes the panel; its frame is saved as "KV" followed by `key`.
    HostedWindow *showPanel(const QString &key, const QString &title, QSize size,
                            const std::function<QWidget *(std::function<void()> close)> &makeView);

    // ---- Settings window (MainController_Preferences.cpp) -------------------------------

    // The settings command (also preferencesRequested()): opens the settings window, the
    // "settings" panel, or brings it forward; it shows the page "prefsPane" names.
    void showPreferences();
    // The settings window's autostart switch (OpenAtLoginToggle), which the application
    // shell sets; unset leaves its spot empty.
    std::function<QWidget *()> makeLoginToggle;
    // Follows "KorveloPreviewPairJPEGChanged" for the controller's life: the pipeline takes
    // the shown sheet's RAW+JPEG pairs afresh and forgets its pictures, and the grid (and
    // the loupe) load them again from the right source. Called once, at creation.
    void observePairJPEGSetting();
    // ---- Panels opened from the sheet (MainController_PanelCommands.cpp) -----------------

    // Each shows its panel through showPanel(): an open one comes forward as it was left.
    void showCodeReplacements();
    void showSequence();
    void showUserVariables();
    // The two keyword panels float over the sheet; their add action puts the chosen
    // keywords on the operation photos.
    void showKeywords();
    void showStructuredKeywords();
    // Either keyword panel: the store's add action aimed at the sheet, then the panel shown
    // and floated.
    void showKeywordPanel(const QString &key, const QString &title, QSize size,
                          const std::function<QWidget *()> &makePanel);
    // The Custom Sorts panel (what showCustomSorts runs); saving goes through
    // customSortsEdited().
    void openCustomSorts();
    // The panel kept under `key` stays above the other windows and hides while another
    // application is active.
    void floatOverSheet(const QString &key);
    // Adds `keywords` (and the Lightroom `hierarchy`) to the photos at `to`, else to the
    // open Info window's form, else to the operation photos: each value joins the list
    // unless held there in any case.
    void addKeywords(const QStringList &keywords, const std::optional<QString> &hierarchy,
                     const std::optional<QList<int>> &to);

    // ---- Info window (MainController_InfoWindow.cpp) ------------------------------------

    // Opens a fresh "Metadata (IPTC) Info" window, closing the open one: on two or more
    // operation photos from the first, else on the visible photos from the operation
    // photo, the current one or the first. Nothing without a sheet or a visible photo.
    void showInfo();
    // The window the last showInfo() opened (kept when closed), or null.
    HostedWindow *infoWindow() const;
    // The grid follows the photo the Info window shows (`photo` indexes the sheet's
    // photos): selected alone with `select`, and scrolled into view. Nothing in the loupe
    // or when the photo isn't visible.
    void followInfo(int photo, bool select);
    // The upload after an Info save of the photo at that index; the upload sheet installs
    // it. Unset, the Info window offers no upload.
    std::function<void(int photo)> uploadAfterInfoSave;

private:
    // A model on `items` from `start`, its actions on the shown sheet (held weakly); the
    // grid follows the photo shown when `selectShown`.
    InfoModel *makeInfoModel(const QList<InfoModel::Item> &items, int start, bool selectShown);
    // The Info window's model while the window is on screen, else null.
    InfoModel *shownInfoModel() const;
    QPointer<HostedWindow> m_infoWindow;

public:
    // ---- Template windows (MainController_TemplatePanel.cpp) ----------------------------

    // Shows the global template's window, made once: applying puts the template on the
    // operation photos, and its photo values are the first selected photo's.
    void showTemplate();
    // The ingest's own template window (`local`), else the global one.
    void showIngestTemplate(bool local);
    // The template window of `project`, one per project folder.
    void showProjectTemplate(const Project &project);
    // The template windows, made with their actions at the first use.
    TemplateWindows &templateWindows();
    // The values of the first sheet-action photo, else of the current photo; none without.
    std::optional<IPTC::Values> firstSelectedMetadata();

private:
    std::unique_ptr<TemplateWindows> m_templateWindows;

public:
    // ---- Applying templates (MainController_ApplyTemplate.cpp) --------------------------

    // Puts `metadataTemplate` on the photos at `ids`, else the operation photos: each
    // photo's fields with its variables and codes filled in and a sequence number of its
    // own where the fields use "{seqn}" (the stored number moves on by as many), written
    // as one undo step; then its rating, colour class and tag. Reports in a banner, or in
    // an alert listing the photos that could not be written.
    void applyTemplateToPhotos(const MetadataTemplate &metadataTemplate, const std::optional<QList<int>> &ids);
    // Apply Metadata Template: fills the Info window's form while that window is active,
    // else applies the global template to the operation photos.
    void applyTemplateKey();
    // The fields `metadataTemplate` changes on a photo holding `existing`, its variables
    // filled in against `context` (one photo's), which gets `seq`'s text when an applied
    // field uses "{seqn}"; `seq` then moves on by one.
    static QMap<QString, std::optional<QString>> templateChanges(const MetadataTemplate &metadataTemplate,
                                                                 const IPTC::Values &existing,
                                                                 Variables::Context context, SequenceNumber &seq);
    // The variable context of one photo of `library` on its own (index 1 of 1), with the
    // values its files hold now: callers that need the queued writes in wait for them.
    static Variables::Context photoContext(Library &library, int photo);

    // ---- Sheet output and find commands (SheetOutput.h, FindCommands.h) -----------------

    // Upload, share, e-mail, editing in other applications, the Content Credentials panels
    // and metadata snapshots.
    SheetOutput &sheetOutput() const { return *m_sheetOutput; }
    // Find and replace, and search this computer.
    FindCommands &findCommands() const { return *m_findCommands; }

    // ---- Content Credentials panel (SheetOutput_Credentials.cpp) ------------------------

    void showCredentials();
    CredentialsModel *credentialsModel() const;

    // ---- Search this computer (FindCommands_SearchComputer.cpp) -------------------------

    void searchMyMac(const QString &text);
    // The index searchMyMac() asks: Tracker's file miner unless set before the first
    // search.
    std::unique_ptr<DesktopSearch> desktopSearch;

    // ---- Content Credentials certificate pane (SheetOutput_CredentialsCertificate.cpp) --

    void showCredentialsCertificate();
    // The program's Content Credentials signing identity. The signing half of the export
    // engine installs it; until then the pane cannot open.
    SigningCertificate *signingCertificate = nullptr;

    // ---- Editing in other applications (SheetOutput_EditIn.cpp) -------------------------

    void editPhotos(const std::optional<QString> &app, bool single);

    // ---- Upload, share and e-mail (SheetOutput_Share.cpp) -------------------------------

    // Renders, sends and offers what leaves the program (tests put a recording fake in).
    std::shared_ptr<OutputDelivery> delivery = std::make_shared<StandardDelivery>();
    void uploadPhotos(const std::optional<QList<int>> &ids);
    void sharePhotos(const std::optional<QList<int>> &ids);
    // "shareSize" "social" without explicit photos: the social-size road; set by its owner.
    std::function<void()> shareForSocial;
    void sendEmail(const EmailSettings &settings, const QList<int> &ids, const std::shared_ptr<Library> &library,
                   const MailAccount &account);

    // ---- Metadata snapshots (SheetOutput_Snapshots.cpp) ---------------------------------

    void takeSnapshot();
    void pasteSnapshot();

    // ---- Find and replace (FindCommands_Run.cpp, FindCommands_Panel.cpp) ----------------

    void runFind(FindModel &model, bool replace);
    // Text recognition on a photo outside any project, for finds that look in "Words in
    // Photos": its words, or none when no preview of it can be made. Called off the main
    // thread, concurrently, only for photos the folder's words cache lacks; what it gives
    // is cached. Photo analysis installs it; until then such photos have no words.
    std::function<std::optional<QStringList>(const QString &path)> readPhotoWords;
    // The words the people scan of `project` stored for a photo (by path); none while the
    // scan has not read it. Called off the main thread. The project's face store installs
    // it; until then every project photo counts as not read for words yet.
    std::function<std::optional<QStringList>(const Project &project, const QString &path)> projectWords;
    void showFind(bool replace, const std::optional<QSet<QString>> &only);

private:
    friend class FindCommands;
    friend class SheetOutput;
    // Declared after the hooks they read (desktopSearch, delivery), so that they are
    // destroyed first.
    std::unique_ptr<SheetOutput> m_sheetOutput;
    std::unique_ptr<FindCommands> m_findCommands;

public:

    // ---- Keyboard shortcuts (MainController_Shortcuts.cpp) -------------------------------

    // The "Keyboard Shortcuts" panel over the main window's menu bar, with its Done button.
    void showShortcuts();

    // ---- Home screen (MainController_Home.cpp) -------------------------------------------

    // Lays `home` over the whole window (the window root owns it, replacing a Home screen
    // already up) and titles the window "Korvelo"; the title from before the first showing
    // comes back with hideHome(). Without a window root `home` is deleted and nothing shows.
    void showHome(QWidget *home);

    // ---- People windows (MainController_People.cpp) -------------------------------------

    // The People window's view and the face model; unset, the face model counts as missing.
    PeopleWindowSource peopleWindows;
    // Find People: the People window for `project`, else for the shown sheet's folder when
    // it lies in no project, else for the sheet's project or the current one; a failure
    // banner when there is none or the face model is missing. One window per key.
    void showPeople(const std::optional<Project> &project);
    // The People window for one folder: its project's, or a loose project's when the folder
    // lies in none, except on a memory card or a read-only drive, which get a banner.
    void showPeople(const QString &folder, bool recursive);

    // ---- People from the sheet (MainController_PersonSheet.cpp) --------------------------

    // A person chosen in a People window: a sheet of the photos within `scope` (and its
    // subfolders with `recursive`) showing only the person's, largest face first, in the
    // shown untitled tab or a new one.
    void openPerson(const Project &project, const PeopleGrouper::Person &person, const QString &scope, bool recursive);
    // Not This Person: takes the target photos out of the person of the shown person sheet,
    // stores the correction, shows the sheet without them and has the project regrouped.
    // Nothing without a person sheet, targets or people scanned for the project.
    void notThisPerson();

    // ---- Project windows and the project view (MainController_Projects.cpp) ------------

    // Asks the application for the ingest window for a project (none: it chooses one).
    std::function<void(const std::optional<Project> &project)> onWantIngest;
    // The wedding project window, built apart.
    WeddingProjectSource weddingProjects;
    // The New Project sheet on the main window; a project made there goes on to the ingest
    // window.
    void showNewProject();
    // The project's editor as a sheet: the wedding editor for a wedding season, else the
    // New Project sheet editing it.
    void showEditProject(const Project &project);
    // The New Wedding Project sheet, the Home screen taken away first; the season made
    // becomes the current project and its RAW folder opens with subfolders in a new tab.
    void showNewWeddingProject();
    // The project's panel over an untitled tab (the shown one, else a new one), the
    // navigator inside the project.
    void openProjectView(const Project &project);
    // Takes the panel away: the navigator lists every project, the empty sheet comes back.
    void closeProjectView();
    // The project whose panel is the shown tab while the Home screen is not up; none
    // otherwise.
    std::optional<Project> projectViewShowing() const;
    // The panel and its model while they exist.
    ProjectPanelView *projectPanel() const;
    ProjectPanelModel *projectPanelModel() const;

private:
    void wireProjectRows();
    // Builds the panel for `project` in place of the one there, whose counting stops.
    void makeProjectPanel(const Project &project);
    // Stops the panel model's counting and takes the panel out of the sheet.
    void dropProjectPanel();
    // Step of show(): whether the untitled `tab` shows the project panel.
    bool showsProjectPanel(const std::shared_ptr<SheetTab> &tab);
    std::weak_ptr<SheetTab> m_projectViewTab;
    QPointer<ProjectPanelView> m_projectPanel;
    QPointer<ProjectPanelModel> m_projectPanelModel;

public:

signals:
    // A burst of folder changes was applied to the sheet, or dropped as stale.
    void folderChangesApplied();
    // A drop, paste or photo drop ended and reported.
    void fileTaskFinished();

private:
    using FileStep = std::function<std::optional<QString>()>;
    // Runs `steps` one at a time on a background thread, the navigator's one task row
    // showing `title` and the fraction done; `finished` gets the failure lines on the main
    // thread while the controller lives.
    void runFileTask(const QString &title, QList<FileStep> steps,
                     std::function<void(const QStringList &failures)> finished);
    // The end of a batch: an alert with the first failures when any failed, else a green
    // banner.
    void reportBatch(const QStringList &failures, const QString &alertMessage, const QString &banner);
    // "1 file", "2 files".
    static QString counted(qsizetype count, const QString &noun);
    void applyFolderBurst(const std::weak_ptr<Library> &scheduledFor);
    void timeRangeChosen(const std::optional<SheetFilter::TimeRange> &range);
    void wireFileDrops();
    QSet<QString> m_pendingRemoved;
    QSet<QString> m_pendingAdded;
    bool m_pendingOther = false;
    std::unique_ptr<QTimer> m_folderRescanTimer;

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
    // The applications that can open the first operation photo (or the current one), best
    // first, and the preferred editor, for the "Edit in" menus and the Edit item; wired by
    // whoever opens photos in other applications. Unset, no application is listed.
    std::function<QList<EditorApp>()> editorApps;
    std::function<std::optional<EditorApp>()> preferredEditor;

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
    void photoChanged(int index);
    void refreshLoupe();
    void leaveZoom();
    void layOutLoupeOverlays();

    // Cell callbacks.
    QList<int> cellTargets(int index, bool option) const;
    void cellRotate(int index, bool clockwise);
    void cellInfo(int item, int index);
    void thumbReady(const QString &file);
    // The grid's picture box changed: the pipeline fits thumbnails to it from now on.
    void fitThumbsTo(QSize box);
    // Called by the library for each photo turned.
    void rotated(int index, std::optional<qint64> exif);
    void applyClipping(const QString &url, int segment, const QImage &overlay);
    // New clipping levels in the settings mark the loupe's picture again.
    void wireClipping();


    // ---- Main window, sheet tabs and sessions (members) ----------------------------------
    void buildWindow();
    void wireNavigator();
    void wireSheetViews();
    void showBannerLabel();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether subfolders are read when the caller leaves it open.
    static bool readsSubfolders(const QStringList &folders);
    // Puts a new tab where the placing rules say; false when it went in the background.
    bool placeTab(const std::shared_ptr<SheetTab> &tab, bool newTab, bool background);
    void chooseCullMode(Library &library, bool ask);
    void reportEmptySheet(const Library &library);
    // Shows the wait-for-stacks sheet `after` this long, unless stacking has ended by then.
    void waitForStacksSoon(const std::shared_ptr<Library> &library, std::chrono::milliseconds after);
    // A newly shown sheet whose stacking ends this soon needs no waiting sheet.
    static constexpr std::chrono::milliseconds stacksOpenedWait{1000};
    void beginStackWait(const std::shared_ptr<Library> &library);
    void showTab(const std::shared_ptr<SheetTab> &tab, bool keepPictures, bool sameSheet);
    // An untitled tab's window: `title` ("Open Folder", or the project whose panel shows).
    void showUntitled(const QString &title);
    void restorePlace(const SheetTab &tab);
    void handOverWatch(const std::shared_ptr<SheetTab> &tab);
    void handMapsToPipeline();
    void resetCulling();
    void tabMenuAction(int index, const QString &title);
    void sidecarEdited(const QString &file);
    // Shows a sentence in a red banner as long as the controller lives (the backup helpers
    // call it on the main thread).
    std::function<void(const QString &)> redBanner();
    bool isCurrent(const std::weak_ptr<Library> &library) const;
    void infoReady();
    std::optional<int> currentPhotoIndex() const;
    // Puts position and member on the photo; false when no group holds it.
    bool placeCurrent(int photo);
    void metadataReady(const std::shared_ptr<Library> &library);
    void stackProgress();
    void stacksReady();
    void holdPlace();
    void rebuildPositions();
    void refreshToolbar();

    // Loupe tools.
    struct ShownCrop
    {
        QRectF rect;
        double angle = 0;
    };
    void mergeExposures(const QList<std::pair<QString, QString>> &read, const std::optional<QString> &wanted);
    void trimThumbsSoon();
    void showZoomedPicture(const QImage &picture, QPointF fraction, std::optional<QPointF> atClick);
    void zoomToLateFace(const QString &url);
    void faceStripReference(int generation, const FaceFinder::Found &found, const QList<QString> &window, int current);
    void faceStripFrame(int generation, int cell, bool isCurrent, const IdentifiedFace &reference,
                        const FaceFinder::Found &found);
    std::optional<QString> currentURL() const;
    void turnCropTool(bool on);
    void cropShapeChosen();
    void wirePreview();
    ShownCrop shownCrop(int photo);
    void turnCropQuarter();

    std::unique_ptr<PreviewWindow> m_preview;
    QHash<QString, QString> m_exposures;
    QSet<QString> m_exposuresReading;
    std::unique_ptr<OperationQueue> m_exposureQueue;
    // The batches not yet finished; each state is 0 waiting, 1 started, 2 cancelled.
    QList<std::shared_ptr<std::atomic<int>>> m_exposureBatches;
    bool m_thumbDropPending = false;
    std::optional<ZoomCycle> m_zoomCycle;
    std::optional<QPointF> m_zoomPendingAt;
    std::optional<std::pair<QString, QImage>> m_heldFull;
    std::optional<QString> m_fullLoading;
    std::optional<IdentifiedFace> m_lockedFace;
    std::unique_ptr<FaceFinder> m_faces;
    int m_faceGeneration = 0;
    int m_faceWindowStart = 0;
    std::optional<Crop> m_copiedCrop;
    std::optional<ShownCrop> m_straightenBase;
    std::optional<std::pair<QString, std::optional<Crop>>> m_cropSessionStart;
    std::optional<double> m_cropAspectOverride;
    QHash<QString, qint64> m_fileOrientations; // EXIF orientation numbers read from files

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

    std::shared_ptr<Library> m_library;
    QPointer<GridView> m_grid;
    Mode m_mode = Mode::grid;
    std::optional<int> m_currentPhoto;
    QImage m_fullImage;   // the loupe's full-size picture
    bool m_zoomPending = false;

    // Label lines: a photo's IPTC values with the modification time of the file they were
    // read from (none when it could not be read), by photo path. Entries are replaced,
    // never removed.
    struct LabelIPTC
    {
        std::optional<QDateTime> stamp;
        QMap<QString, QString> values;
    };
    QHash<QString, LabelIPTC> m_labelIPTCCache;
    // The pipeline's thumbnails and its copies fitted to the grid's picture box, by photo
    // path, each turned into a pixmap once.
    ImagePixmaps m_thumbPixmaps;
    ImagePixmaps m_fittedPixmaps;
    QSet<QString> m_sentToLiveRequests;

    // Clipping.
    QImage m_clippingOverlay;

    // Thumbnail offer.
    QPointer<ThumbOfferBar> m_thumbOffer; // deleted with the controller unless a container took it
    ImagePipeline *m_pipeline = nullptr;
    QList<ThumbItem> m_thumbOfferPending;
    std::optional<QString> m_thumbOfferKey;
    QSet<QString> m_thumbOfferAnswered; // answered sheet keys, for this run only

    // Banner.
    Banner m_banner;
    std::unique_ptr<QTimer> m_bannerTimer;

    // Alerts.
    AlertRunner m_alertRunner;

    // Status line, backup status and the toolbar's filter.
    void changeFilter(const std::function<void(SheetFilter &)> &change);
    void selectCells(const QSet<int> &cells);
};
