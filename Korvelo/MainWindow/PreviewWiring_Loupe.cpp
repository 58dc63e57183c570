// Switching between the grid and the loupe, and putting the current photo into the
// preview window's pane as the pipeline delivers its pictures.
#include "Korvelo/MainWindow/PreviewWiring.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Loupe/CropOverlay.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/CurrentFile.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeInfo.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupePaneZoom.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceFollowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFollowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbArrivals.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbTrimming.h"
#include "Korvelo/MainWindow/Seams/Loupe/ZoomedPicture.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/StackPanel.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QTimer>

// Opens the preview window on the group at `position`; a missing library or a position out of
// range leaves everything as it was. refreshLoupe near the end puts the picture up, so the place
// has to hold the new group, photo and mode before it runs.
void PreviewWiring::showLoupe(int position)
{
    if (!m_sheet.library() || position < 0 || position >= m_cells.numberOfItems())
        return;
    m_sheet.place().enterGroup(position);
    m_sheet.place().setCurrentPhoto(m_sheet.currentPhotoIndex());
    // Set before refreshLoupe, because followInGrid returns at once in any other mode and the grid
    // would stay on its old cell.
    m_sheet.place().setMode(SheetPlace::Mode::loupe);
    // Read by leaveLoupe, which selects the photo in the grid only while this is set.
    m_returningFromPreview = true;
    PreviewWindow *window = m_sheet.preview();
    // A first list of pictures to keep; refreshLoupe replaces it with one that may leave videos
    // out.
    if (m_pictures.pipeline())
        m_pictures.pipeline()->keepLoupe(ring());
    rebuildStrip();
    // A self-test run goes through the same steps without showing or activating the window.
    if (!m_window.selfTestRun()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    window->pane()->setFocus();
    refreshLoupe();
    m_later.referenceFollowing->referenceLayoutChanged();
    refreshToolReasons();
}

// Reopens only for another position or from another mode, then moves to the member. The mode is
// asked again because showLoupe may have refused: position 5 of a 3-item sheet, asked for from the
// grid, leaves the mode at grid and selectInStack is skipped.
void PreviewWiring::showInLoupe(int position, int member)
{
    if (m_sheet.place().mode() != SheetPlace::Mode::loupe || position != m_sheet.place().position())
        showLoupe(position);
    if (m_sheet.place().mode() == SheetPlace::Mode::loupe && member != m_sheet.place().member())
        selectInStack(member);
}

void PreviewWiring::leaveLoupe()
{
    // Taken before setMode overwrites it; the grid selection and the thumbnail trimming below run
    // only on a real return from the loupe.
    const bool fromLoupe = m_sheet.place().mode() == SheetPlace::Mode::loupe;
    m_sheet.place().setMode(SheetPlace::Mode::grid);
    m_later.paneZoom->stopWaitingForFull();
    // previewIfMade is null while no preview window exists, so leaving can be asked for before one
    // was ever opened.
    if (m_sheet.previewIfMade()) {
        m_sheet.previewIfMade()->pane()->showFitted();
        m_sheet.previewIfMade()->pane()->showVideo(std::nullopt);
        m_sheet.previewIfMade()->pane()->show360({});
    }
    if (m_pictures.pipeline())
        m_pictures.pipeline()->dropFull();
    m_later.zoomed->dropHeldFull();
    if (m_sheet.previewIfMade() && m_sheet.previewIfMade()->isVisible())
        m_sheet.previewIfMade()->hide();
    // An empty list ends the keeping of the ring that showLoupe and refreshLoupe asked for.
    if (m_pictures.pipeline())
        m_pictures.pipeline()->keepLoupe({});
    if (!m_window.selfTestRun() && m_window.window()) {
        m_window.window()->raise();
        m_window.window()->activateWindow();
    }
    if (fromLoupe && m_sheet.library() && m_cells.numberOfItems() > 0 && m_returningFromPreview)
        selectInGrid(m_sheet.place().position());
    m_returningFromPreview = false;
    if (fromLoupe) {
        // The zero timer fires after this call has returned, by when selectInGrid has centred the
        // grid on the photo, so thumbnails are judged against the new view.
        QPointer<PreviewWiring> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_thumbs.dropThumbsOutOfView();
        });
    }
}

// `photo` is an index into the library's photos, and the library must exist: refreshLoupe checks
// both before asking. The photo's own flag is tried first, then the projection entry of its
// metadata, which may not be there yet.
bool PreviewWiring::currentIs360(int photo) const
{
    if (m_sheet.library()->photos().at(photo).is360())
        return true;
    const std::optional<PhotoInfo> &info = m_sheet.library()->infos().value(photo);
    return info && info->extra.value(QStringLiteral("projection")) == QStringLiteral("360");
}

// Brings the pane, the kept pictures, the side panel, the strip of faces and the grid into line
// with the current photo. It returns without touching the pane when there is no current photo.
void PreviewWiring::refreshLoupe()
{
    const std::optional<int> current = m_sheet.currentPhotoIndex();
    if (!m_sheet.library() || !current)
        return;
    m_sheet.place().setCurrentPhoto(current);
    m_pace.noteMove();
    const Photo &photo = m_sheet.library()->photos().at(*current);
    const QString &url = photo.url();
    PreviewWindow *window = m_sheet.preview();
    LoupeView *pane = window->pane();
    window->side()->showEdits()->setEnabled(photo.isRAW());
    const bool is360 = currentIs360(*current);
    const bool isVideo = photo.isVideo();
    // 360 wins over video: a 360 video goes to show360 below, and the plain player gets nullopt,
    // which also clears the video of the photo shown before.
    pane->showVideo(isVideo && !is360 ? std::optional<QString>(url) : std::nullopt);
    pane->show360(is360 ? QStringList{url} + photo.extraFiles() : QStringList());
    showBestPicture(url);
    m_later.loupeInfo->updateLoupeInfo();
    if (m_pictures.pipeline()) {
        QList<QString> kept;
        // On an ordinary photo the whole ring is kept. On a video or a 360 photo the videos in the
        // ring are left out, the current one too: a ring of video, RAW, video keeps just the RAW.
        for (const int index : ringPhotos())
            if (!(is360 || isVideo) || !m_sheet.library()->photos().at(index).isVideo())
                kept.append(m_sheet.library()->photos().at(index).url());
        m_pictures.pipeline()->keepLoupe(kept);
    }
    refreshPreviewChrome();
    followInGrid();
    m_later.loupeInfo->refreshFaceStrip();
    m_later.crop->refreshCropAndClipping();
}

// Tries the loupe picture, then the thumbnail, then a null image marked stale. Only the first
// counts as shown, so onLoupeShown stays silent for the other two; a later arrival brings the
// better picture in.
void PreviewWiring::showBestPicture(const QString &url)
{
    LoupeView *pane = m_sheet.preview()->pane();
    const QImage loupe = m_pictures.pipeline() ? m_pictures.pipeline()->loupeImage(url) : QImage();
    if (!loupe.isNull()) {
        pane->setImage(loupe, url, LoupeView::Shown::full);
        if (onLoupeShown)
            onLoupeShown(url);
        return;
    }
    const QImage thumb = m_pictures.pipeline() ? m_pictures.pipeline()->thumbImage(url) : QImage();
    if (!thumb.isNull())
        pane->setImage(thumb, url, LoupeView::Shown::thumb);
    else
        pane->setImage(QImage(), url, LoupeView::Shown::stale);
}

void PreviewWiring::loupeImageArrived(const QString &url)
{
    // The reference is told of each arrival in the loupe, as its picture need not be the current
    // photo's; the pane below takes only the current one.
    if (m_sheet.place().mode() == SheetPlace::Mode::loupe)
        m_later.referenceFollowing->loupeImageArrived(url);
    if (m_sheet.place().mode() != SheetPlace::Mode::loupe || m_later.currentFile->currentURL() != url || !m_pictures.pipeline())
        return;
    const QImage picture = m_pictures.pipeline()->loupeImage(url);
    if (picture.isNull())
        return;
    LoupeView *pane = m_sheet.preview()->pane();
    pane->setImage(picture, url, LoupeView::Shown::full);
    if (onLoupeShown)
        onLoupeShown(url);
    // A zoom still waiting is carried out only now that the full picture is in the pane, and is
    // skipped if the pane is zoomed already.
    if (const std::optional<QPointF> pending = m_later.paneZoom->pendingZoom(); pending && !pane->zoomed())
        m_later.zoomed->zoomIn(*pending, std::nullopt);
    refreshPreviewChrome();
}

// The grid's side hears of each thumbnail in any mode. The strip is refreshed for any visible
// photo, the stack panel and pane only when the thumbnail belongs to the current position.
void PreviewWiring::thumbArrived(const QString &url)
{
    m_arrivals.thumbReady(url);
    const std::optional<int> found = m_sheet.place().visiblePosition(url);
    if (m_sheet.place().mode() != SheetPlace::Mode::loupe || !m_pictures.pipeline() || !m_sheet.previewIfMade() || !found)
        return;
    m_sheet.previewIfMade()->strip()->refreshPicture(url);
    if (*found != m_sheet.place().position())
        return;
    const QImage thumb = m_pictures.pipeline()->thumbImage(url);
    m_sheet.preview()->pane()->stackPanel()->updateImage(url,
                                                        thumb.isNull() ? std::nullopt : std::optional<QImage>(thumb));
    // Once the full picture is up, a thumbnail has nothing to add, so the refresh is spared.
    if (m_later.currentFile->currentURL() == url && m_sheet.preview()->pane()->shown() != LoupeView::Shown::full)
        refreshLoupe();
}

// Counts in sheet positions, not strip rows, and doesn't wrap: past either end nothing happens.
// stepInPreview does any wrapping beforehand and passes the whole distance as `delta`.
void PreviewWiring::step(int delta)
{
    const int target = m_sheet.place().position() + delta;
    if (target >= 0 && target < m_cells.numberOfItems())
        m_later.following->previewFollowSheet(target);
}

void PreviewWiring::followInGrid()
{
    if (m_sheet.place().mode() != SheetPlace::Mode::loupe || !m_sheet.grid() || m_sheet.place().position() < 0
        || m_sheet.place().position() >= m_cells.numberOfItems())
        return;
    // A selection of several items is the user's and is left alone: with 2, 5 and 9 selected,
    // moving to 5 only scrolls. With just 2 selected it becomes 5. The comparison spares the grid
    // and status line a selection that is already right.
    if (m_sheet.grid()->selectedItems().size() <= 1 && m_sheet.grid()->selectedItems() != QList<int>{m_sheet.place().position()}) {
        m_sheet.grid()->setSelection({m_sheet.place().position()});
        m_status.updateStatus();
    }
    m_sheet.grid()->scrollToItem(m_sheet.place().position());
}

// Replaces the selection whatever its size, unlike followInGrid, which keeps a selection of
// several.
void PreviewWiring::selectInGrid(int position)
{
    if (!m_sheet.grid())
        return;
    m_sheet.grid()->setSelection({position});
    m_sheet.grid()->centreOnItem(position);
}

void PreviewWiring::leaveZoom()
{
    if (m_sheet.previewIfMade())
        m_sheet.previewIfMade()->pane()->showFitted();
}

void PreviewWiring::layOutLoupeOverlays()
{
    m_sheet.preview()->pane()->layoutOverlays();
}
