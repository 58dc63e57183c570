#pragma once

#include "Korvelo/MainWindow/Seams/Window/BuiltLater.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceControl.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceFollowing.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceMirror.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferencePicture.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class CullSheet;
class Library;
class LoupeShared;
class LoupeStepping;
class LoupeView;
class LoupeZoomControl;
class SheetPictures;

// The two-pane layouts show a chosen reference photo beside the current one; with the
// side panel's lock scrolling on, panning and zooming one pane repeats on the other.
//
// A QObject so that the panes' callbacks and the full-size loads, which may outlive it,
// hold it weakly.
//
// Threads: main thread only.
class ReferencePhoto : public QObject,
                       public ReferenceControl,
                       public ReferenceMirror,
                       public ReferencePicture,
                       public ReferenceFollowing
{
public:
    // What the reference pane reaches, each through the part of its owner it needs; the
    // loupe tools are built after it, as they reach it too.
    struct Neighbours
    {
        CullSheet &sheet;
        SheetPictures &pictures;
        LoupeStepping &stepping;
        BuiltLater<LoupeZoomControl> zoom;
        BuiltLater<LoupeShared> loupe;
    };
    explicit ReferencePhoto(const Neighbours &neighbours);

    // Wires the preview window's panes, once it is made.
    void wireReference();
    // The reference photo by index into the shown sheet's photos; none until chosen. It is
    // kept by file, so a rescan or file change that replaces the sheet's Library keeps the
    // same photo, and it is forgotten once its file is no longer on the sheet.
    std::optional<int> referencePhoto() override;
    // The layout changed: a two-pane layout without a reference takes the current photo.
    void referenceLayoutChanged() override;
    // Shows the reference photo in the reference pane; only with a two-pane layout.
    void refreshReference() override;
    // The pipeline's delivery of a loupe picture: the reference pane shows it when it is the
    // reference photo's.
    void loupeImageArrived(const QString &url) override;
    // The current photo becomes the reference; the single layout turns to side by side.
    void copyToReference() override;
    // Exchanges the current photo and the reference photo (the toolbar's swap, Tab).
    void swapWithReference() override;
    std::optional<QString> whyNoSwap() override;
    // Zooms the reference pane so that `fraction` lies under its last click or centre,
    // from the held full image at once, else once it has loaded.
    void zoomReference(QPointF fraction);
    // Under lock scrolling in two panes: `from` was panned to `fraction`; the other pane,
    // when zoomed, is centred on the same fraction.
    void mirrorPan(QPointF fraction, const LoupeView *from);
    // Under lock scrolling in two panes: the main pane zoomed at `fraction`.
    void mirrorZoom(QPointF fraction) override;
    // Under lock scrolling in two panes: both panes go back to fit.
    void mirrorEndZoom() override;
    // The L key: flips lock scrolling and stores it.
    void toggleLockScrolling() override;

    // Lets go of the full image held for zooming the reference pane.
    void forgetHeldFull() override { m_heldFull.reset(); }

private:
    struct Reference
    {
        QString path;
        std::weak_ptr<const Library> library; // the sheet `index` was found in
        int index = 0;
    };
    void setReferencePhoto(std::optional<int> photo);
    // The (position, member) of the first stack on the sheet that holds the reference
    // photo; none when no shown stack does.
    std::optional<std::pair<int, int>> referencePlace();
    bool lockedTwoPanes() const;
    void placeReference(const QImage &image, QPointF fraction, QPointF anchor);
    void referenceFullArrived(const QString &url, const QImage &image, QPointF fraction, QPointF anchor);

    Neighbours m_neighbours;
    std::optional<Reference> m_reference;
    // The full image held for zooming the reference pane, with its file.
    std::optional<std::pair<QString, QImage>> m_heldFull;
};
