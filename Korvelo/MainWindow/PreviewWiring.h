#pragma once

#include "Korvelo/MainWindow/Seams/Window/BuiltLater.h"
#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/Seams/Loupe/PreviewChrome.h"
#include "Korvelo/PreviewWindow/PreviewLayout.h"
#include "Korvelo/PreviewWindow/PreviewStripItem.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "KorveloCore/Metadata/PhotoInfo.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CommandWindow;
class CropOverlay;
class CullPace;
class CullSheet;
class CurrentFile;
class InfoShowing;
class LoupeInfo;
class LoupeMenu;
class LoupePaneZoom;
class LoupeZoomControl;
class PhotoDeleting;
class PhotoEditing;
class PhotoSharing;
class PreviewRotation;
class ReferenceControl;
class ReferenceFollowing;
class SelectsHost;
class SheetFollowing;
class SheetPictures;
class ShownCells;
class StackRatings;
class StatusLine;
class ThumbArrivals;
class ThumbTrimming;
class ZoomedPicture;

// The preview window as the loupe: switching between the grid and the loupe, the current
// photo put into its pane as the pipeline delivers pictures, the moves through the sheet
// from its film strip, the texts and read-outs around the picture, and its controls,
// layouts and full view. The place in the sheet it shows is the controller's. It reaches
// the window and the roles it drives through the narrow interfaces it is given, so that it
// can be tried on its own.
//
// A QObject so that the window's callbacks and the queued calls, which may outlive it,
// hold it weakly.
//
// Threads: main thread only.
class PreviewWiring : public QObject, public LoupeStepping, public LoupeRefresh, public PreviewChrome
{
public:
    // What the wiring reaches from the start: the shown sheet and its windows, and the
    // roles made before it.
    struct Neighbours
    {
        CullSheet &sheet;
        CommandWindow &window;
        SheetPictures &pictures;
        ShownCells &cells;
        ThumbTrimming &thumbs;
        ThumbArrivals &arrivals;
        StackRatings &ratings;
        CullPace &pace;
        StatusLine &status;
        // Asks for the settings window, on the page the wiring has chosen.
        std::function<void()> showPreferences;
    };
    // The roles the wiring drives that are made after it, several of them from its own
    // interfaces: the wiring and those roles know each other, so it finds them when it first
    // reaches them.
    struct LaterNeighbours
    {
        BuiltLater<LoupePaneZoom> paneZoom;
        BuiltLater<LoupeZoomControl> zoom;
        BuiltLater<LoupeInfo> loupeInfo;
        BuiltLater<CurrentFile> currentFile;
        BuiltLater<ZoomedPicture> zoomed;
        BuiltLater<ReferenceControl> reference;
        BuiltLater<ReferenceFollowing> referenceFollowing;
        BuiltLater<CropOverlay> crop;
        BuiltLater<PreviewRotation> rotation;
        BuiltLater<InfoShowing> info;
        BuiltLater<PhotoEditing> editing;
        BuiltLater<PhotoSharing> sharing;
        BuiltLater<PhotoDeleting> deleting;
        BuiltLater<LoupeMenu> menu;
        BuiltLater<SheetFollowing> following;
        BuiltLater<SelectsHost> selects;
        std::function<CommandNeighbours()> commands;
    };
    PreviewWiring(const Neighbours &neighbours, const LaterNeighbours &later);

    // ---- Loupe switching (PreviewWiring_Loupe.cpp) --------------------------------------

    // Shows visible position `position` in the preview window, from the top of its stack,
    // and makes that window key unless `quiet`. Out of range does nothing.
    void showLoupe(int position) override;
    // Shows the stack at a visible position in the loupe on one of its members.
    void showInLoupe(int position, int member);
    void leaveLoupe();
    void refreshLoupe() override;
    void step(int delta) override;
    void leaveZoom() override;
    // Called whenever the current photo's loupe picture is shown (the self-tests watch it).
    std::function<void(const QString &url)> onLoupeShown;
    // The pipeline's deliveries of a loupe picture and of a thumbnail.
    void loupeImageArrived(const QString &url);
    void thumbArrived(const QString &url);

    // ---- Film strip and moves (PreviewWiring_Strip.cpp) ---------------------------------

    // Moves along the film strip (wrapping with "wrapAround"), or through the sheet when
    // the strip does not hold the current position.
    void stepInPreview(int delta);
    // The toolbar's Previous, Next and Swap Thumbnails greyed, each saying why, while they
    // would go nowhere; lit again once they can.
    void refreshToolReasons() override;
    void jumpToStripRow(int row);
    // Jumps without the culling pace counting the jump as a move.
    void jumpInPreview(int position) override;
    // Shows another member of the current stack.
    void selectInStack(int member) override;
    // The film strip's scope: every photo of the sheet, or only the selected ones.
    void showStripSelectedOnly(bool selectedOnly);
    void rebuildStrip() override;
    // The grid positions the film strip lists, in order.
    const QList<int> &stripPositions() const { return m_stripPositions; }
    // The files whose loupe pictures are worth keeping around the current photo, nearest
    // first, each once.
    QList<QString> ring() const;

    // ---- Chrome (PreviewWiring_Chrome.cpp) ----------------------------------------------

    // Title, progress, zoom read-outs, info text and histogram of the preview window.
    void refreshPreviewChrome() override;
    // The side panel's info text: the "infoText" template filled for the photo, or the
    // standard label and value lines; the file name alone without capture facts.
    QString infoText(const Photo &photo, const std::optional<PhotoInfo> &info);

    // ---- Controls, layouts and full view (PreviewWiring.cpp) ----------------------------

    void wireLoupe();
    void setPreviewLayout(PreviewLayout layout) override;
    // Select and Deselect (W and D): the shown photo joins the grid's selection or leaves it,
    // and the preview says so (the grid that shows the selection lies behind it).
    void previewSelect() override;
    void previewDeselect() override;
    // The reference photo's side of a layout change (making the current photo the
    // reference and showing it), wired by the reference pane's owner.
    std::function<void()> onLayoutChanged;
    // Whether the toolbar's button for `action` reaches an answer.
    bool answers(PreviewToolbar::Action action);

private:
    // Select's and Deselect's work, and what the preview says of it.
    void setShownPhotoSelected(bool selected);
    bool currentIs360(int photo) const;
    void showBestPicture(const QString &url);
    // The grid follows the loupe's position (alone in the selection when at most one
    // cell was selected).
    void followInGrid();
    void selectInGrid(int position);
    void layOutLoupeOverlays();

    // The sheet position a step of `delta` along the film strip lands on; none when it
    // goes nowhere (an end without "wrapAround", a strip of one photo).
    std::optional<int> stepTarget(int delta) const;
    std::optional<QString> whyNoStep(int delta) const;
    void previewPrevious() { stepInPreview(-1); }
    void previewNext() { stepInPreview(1); }
    void jumpTo(int position);
    PreviewStripItem stripItem(int position) const;
    QList<int> ringPhotos() const;

    QString zoomPercentText();
    int stripPlace() const;

    // What the toolbar's button for `action` does here; none for the tools handled
    // elsewhere.
    std::function<void()> toolAnswer(PreviewToolbar::Action action);
    // The toolbar's layout control, and the layouts and full view of the preview window.
    void previewLayoutChanged();
    void previewFullView();
    void previewRestore();
    // Share, its outcome told in the preview window's own flash.
    void shareFromPreview();


    CullSheet &m_sheet;
    CommandWindow &m_window;
    SheetPictures &m_pictures;
    ShownCells &m_cells;
    ThumbTrimming &m_thumbs;
    ThumbArrivals &m_arrivals;
    StackRatings &m_ratings;
    CullPace &m_pace;
    StatusLine &m_status;
    std::function<void()> m_showPreferences;
    LaterNeighbours m_later;
    QList<int> m_stripPositions;
    bool m_stripSelectedOnly = false;
    bool m_returningFromPreview = false;
};
