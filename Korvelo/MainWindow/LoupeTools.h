#pragma once

#include "Korvelo/MainWindow/Seams/Sheet/CurrentFile.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeInfo.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupePaneZoom.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeShared.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPlace.h"
#include "Korvelo/MainWindow/Seams/Loupe/ZoomedPicture.h"
#include "Korvelo/PreviewWindow/FaceFinder.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CullSheet;
class LoupeRefresh;
class LoupeStepping;
class OperationQueue;
class Photo;
class PreviewChrome;
class ReferenceMirror;
class SheetPictures;
class ShownCells;
class ShownOrientations;
class ThumbTrimming;

// The loupe's tools: the bar under the picture with the exposure readouts read ahead of
// the user (LoupeTools.cpp), where a zoom goes and the face lock it follows
// (LoupeTools_ZoomTargets.cpp), the zoom amount and its ladder (LoupeTools_Zoom.cpp), and
// the side panel's face strip (LoupeTools_FaceStrip.cpp).
//
// It reaches the shown sheet and the roles it drives through the narrow interfaces it is
// given, so that it can be tried on its own.
//
// Threads: main thread only; readouts are read on a queue of their own and merged here.
class LoupeTools : public QObject,
                   public LoupeZoomControl,
                   public CurrentFile,
                   public ZoomedPicture,
                   public LoupePaneZoom,
                   public LoupeInfo,
                   public LoupeShared
{
public:
    // The badge line (stars, colour class, rejection) of the loupe's bars, the loupe's and
    // the reference's, as rich text with the colour-class name.
    static QString barBadges(const Photo &photo);
    // Reads a file's readout on the exposure queue; tests count or hold the reads.
    std::function<QString(const QString &path)> readExposure;
    // The zoom factor, 1 being one photo pixel per screen pixel; it starts as stored.
    double zoomAmount() const override { return m_zoomAmount; }
    // Set when Z is pressed on a zoomed picture: Z's release then zooms out.
    bool zoomOutOnZUp() const override { return m_zoomOutOnZUp; }
    void setZoomOutOnZUp(bool on) override { m_zoomOutOnZUp = on; }
    // Where the user last zoomed on each photo, as fractions; noting too many forgets them all.
    const QHash<QString, QPointF> &lastZoomSpots() const { return m_lastZoomSpots; }
    void noteZoomSpot(const QString &url, QPointF spot);
    // The photo whose targets are being stepped through, and the target shown.
    struct ZoomCycle
    {
        QString url;
        int index = 0;
    };
    using Mode = SheetPlace::Mode;
    using ZoomCycle = LoupeTools::ZoomCycle;

    // What the tools reach, each through the part of its owner they need.
    struct Neighbours
    {
        CullSheet &sheet;
        SheetPictures &pictures;
        ShownCells &cells;
        ThumbTrimming &thumbs;
        LoupeStepping &stepping;
        LoupeRefresh &refresh;
        PreviewChrome &chrome;
        ReferenceMirror &reference;
        ShownOrientations &orientations;
    };
    explicit LoupeTools(const Neighbours &neighbours);
    ~LoupeTools() override;

    // Fills the loupe bar (name and place, exposure, badges) and the stack panel.
    void updateLoupeInfo() override;
    // Reads the readouts of `including` and the next five stacks in the background.
    void prefetchExposures(const std::optional<QString> &including);
    // The cached readout, else one built from the photo's facts, else empty after asking
    // for a read.
    QString exposureText(const QString &url) override;
    // Readouts by file path; an empty text was read and has nothing to show.
    const QHash<QString, QString> &exposures() const { return m_exposures; }
    // The paths of the batch being read.
    const QSet<QString> &exposuresReading() const { return m_exposuresReading; }

    // The current photo's file; none without one.
    std::optional<QString> currentURL() const override;
    // "zoomPriority" as the words "last", "face" and "centre", each at least once.
    static QStringList zoomOrder();
    // Where a zoom on a photo may go, as fractions of the picture, in zoom order.
    QList<QPointF> zoomTargets(const QString &url);
    // Steps through the current photo's targets while Z is held (-1 Left, +1 Right).
    void cycleZoomTarget(int step) override;
    void smartZoomToggled();
    const std::optional<ZoomCycle> &zoomCycle() const { return m_zoomCycle; }
    // Z while not zoomed: smart zoom goes to the first target and moves to the largest
    // face when detection ends late; otherwise the followed face's centre or the middle.
    void zoomToTarget() override;
    // Zooms so that `fraction` of the picture lies under the click or the loupe's centre,
    // from the held full image or the loupe preview at once, sharper when the full load ends.
    void zoomIn(QPointF fraction, std::optional<QPointF> atClick) override;
    // The width the zoom amount refers to when `picture` is a smaller preview of the photo;
    // none when the picture counts as full size.
    std::optional<double> fullWidth(int photo, QSizeF picture) const override;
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
    void refreshFaceStrip() override;
    // The face strip's pick: shows the stack member in that cell, keeping the zoom.
    void pickFaceCell(int cell) override;
    int faceGeneration() const { return m_faceGeneration; }
    // The first frame of the strip's window, in the stack.
    int faceWindowStart() const { return m_faceWindowStart; }
    // The window of at most 12 frames around `current` in a stack of `count`: its start.
    static int faceWindow(int count, int current);

    // The eleven zoom amounts steps move along, 0.25 to 8.
    static const QList<double> &zoomLadder();
    // "zoomAmount" when it is a ladder amount, else 1.
    static double storedZoomAmount();
    // The fitted picture's pixel width over the photo's width as shown; none without
    // capture facts or a fitted picture.
    std::optional<double> fitScale() override;
    // One step in (1 or more) or out along the ladder; from fit, to the amount just beyond
    // the fit scale.
    void zoomStep(int step, std::optional<QPointF> at) override;
    void presetZoom(double amount) override;
    void setZoomAmount(double amount);
    // Back to the whole picture, restoring the amount from before a run of steps.
    void zoomToFit() override;
    void zoomSliderMoved();
    void zoomModeChanged();
    void zoomClicked(QPointF fraction) override;
    // Stores "keepZoom", "lockScrolling" and "followFace" from the side panel.
    void lockToggled() override;
    // Shows the new current photo, keeping the zoom centre or the followed face when asked.
    void moveKeepingZoom() override;
    std::optional<double> amountBeforeSteps() const { return m_amountBeforeSteps; }

    // The zoom asked for while the picture to zoom into was not there yet, as a fraction.
    std::optional<QPointF> pendingZoom() const override { return m_zoomPendingAt; }
    void dropPendingZoom() override { m_zoomPendingAt.reset(); }
    // Leaving the loupe: no zoom waits and no full-size load is waited for.
    void stopWaitingForFull() override;
    // The full-size picture held for zooming into the current photo is dropped (the photo
    // was left, or the edits it shows changed).
    void dropHeldFull() override { m_heldFull.reset(); }
    // That picture with its file, while held (the self-tests time zooms by it).
    const std::optional<std::pair<QString, QImage>> &heldFull() const { return m_heldFull; }

private:
    double m_zoomAmount;
    QHash<QString, QPointF> m_lastZoomSpots;
    bool m_zoomOutOnZUp = false;
    // The middle of the picture, as a fraction of its size: where a zoom goes with no face.
    static constexpr QPointF pictureMiddle{0.5, 0.5};
    // A face box's size, by which the larger face wins.
    static double faceArea(const QRectF &box) { return box.width() * box.height(); }

    void mergeExposures(const QList<std::pair<QString, QString>> &read, const std::optional<QString> &wanted);
    void trimThumbsSoon();
    void showZoomedPicture(const QImage &picture, QPointF fraction, std::optional<QPointF> atClick);
    void zoomToLateFace(const QString &url);
    // The full-size load's arrival for `url`.
    void fullImageArrived(const QString &url, const QImage &image);
    void faceStripReference(int generation, const FaceFinder::Found &found, const QList<QString> &window, int current);
    void faceStripFrame(int generation, int cell, bool isCurrent, const IdentifiedFace &reference,
                        const FaceFinder::Found &found);
    std::optional<double> shownPixelWidth(int photo);
    bool zoomedOrPending() const;
    QPointF faceOrMiddle() const;
    std::optional<QPointF> clickFor(std::optional<QPointF> fraction);
    void takeZoomAmount(double amount);
    void rememberZoomSpot();

    CullSheet &m_sheet;
    SheetPictures &m_pictures;
    ShownCells &m_cells;
    ThumbTrimming &m_thumbs;
    LoupeStepping &m_stepping;
    LoupeRefresh &m_refresh;
    PreviewChrome &m_chrome;
    ReferenceMirror &m_reference;
    ShownOrientations &m_orientations;
    QHash<QString, QString> m_exposures;
    QSet<QString> m_exposuresReading;
    std::unique_ptr<OperationQueue> m_exposureQueue;
    // The batches not yet finished; each state is 0 waiting, 1 started, 2 cancelled.
    QList<std::shared_ptr<std::atomic<int>>> m_exposureBatches;
    bool m_thumbDropPending = false;
    std::optional<ZoomCycle> m_zoomCycle;
    std::optional<IdentifiedFace> m_lockedFace;
    std::unique_ptr<FaceFinder> m_faces;
    int m_faceGeneration = 0;
    int m_faceWindowStart = 0;
    std::optional<double> m_amountBeforeSteps;
    // The loupe's pictures: the full image held for zooming and the one loading, and a
    // zoom waiting for it.
    std::optional<QPointF> m_zoomPendingAt;
    std::optional<std::pair<QString, QImage>> m_heldFull;
    std::optional<QString> m_fullLoading;
};
