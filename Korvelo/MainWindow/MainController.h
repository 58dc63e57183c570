#pragma once

#include "Korvelo/Common/Alert.h"
#include "Korvelo/Common/ImagePixmaps.h"
#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/ContactSheet/Grid/GridDelegate.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ImagePipeline;
class Library;
class MainWindow;
class Orientation;
class QTimer;
class QUndoStack;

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

    // ---- Rotation and clipping (MainController_Rotate.cpp, MainController_Clipping.cpp) --

    // Turns each photo from its orientation to transform(orientation), as one undo step
    // "Rotate"; beeps without a sheet or photos.
    void rotate(const QList<int> &indexes, const std::function<Orientation(Orientation)> &transform);
    void rotateSelection(bool clockwise);
    void mirrorSelection(bool horizontal);
    void previewRotateCW() { rotateSelection(true); }
    void previewRotateCCW() { rotateSelection(false); }

    // The loupe's clipping control: 0 off, 1 highlights, 2 shadows, 3 both.
    int clippingSegment() const { return m_clippingSegment; }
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

    // ---- Alerts (MainController_Alerts.cpp) ---------------------------------------------

    // Runs a modal alert and gives the index of the button pressed. Tests install their
    // own runner; the standard one is Alert::runModal.
    using AlertRunner = std::function<int(const Alert &)>;
    void setAlertRunner(AlertRunner runner) { m_alertRunner = std::move(runner); }
    // Runs the alert from a block performed on the main event loop, so that it never
    // runs inside the caller's own work, and hands the answer to `answered` while the
    // controller still exists.
    void alertLater(Alert alert, std::function<void(int)> answered);

    // ---- Scanning (MainController_Scan.cpp) ---------------------------------------------

    // The photos of the folders and all their subfolders, read in the background. When
    // the reading takes more than half a second a modal panel shows its progress with a
    // Cancel button; none when cancelled. Returns when the reading ends.
    std::optional<QList<Photo>> scanWithCancel(const QStringList &folders);

    // ---- Window, tabs and sessions (MainController_Pending.cpp) ---------------------------
    // Called by the application shell. Until the main window's own tabs and sessions take
    // their place, these keep only the window.

    // One sheet tab: its Library, none for an untitled tab.
    struct SheetTab
    {
        std::shared_ptr<Library> library;
    };
    // The sheet tabs in tab-bar order.
    QList<std::shared_ptr<SheetTab>> tabs;
    // Set for self-test runs: would-be alerts go to the log.
    bool quiet = false;
    // Files dropped or handed over to open, selected once they show in `library`.
    struct DropSelection
    {
        std::shared_ptr<Library> library;
        QSet<QString> paths;
        QDateTime made;
    };
    std::optional<DropSelection> dropSelection;
    // "Korvelo.ingested": an ingest copied into the folders under "folders".
    static inline const QString ingested = QStringLiteral("Korvelo.ingested");

    MainWindow *window() const;
    void open(const QStringList &folders, bool ask, bool newTab, bool recursive, bool background);
    bool restoreSession();
    void saveSession();
    void newTab();
    void pickFolderForTab(bool newTab);
    void showGrid();
    void applyDropSelection();
    void refreshBackupStatus();
    void ingestFinished(const QStringList &folders);

signals:
    // The user asked for the settings window, on the page "prefsPane" names.
    void preferencesRequested();
    // banner() changed.
    void bannerChanged();
    // A clipping overlay computation ended, applied or dropped as stale.
    void clippingDone();

private:
    // Members the loupe, the Info window and the sheet commands fill in; minimal here.
    void showLoupe(int position);
    void showInfo();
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
    int m_clippingSegment = 0;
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
};
