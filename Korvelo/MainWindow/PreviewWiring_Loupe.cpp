// Switching between the grid and the loupe, and putting the current photo into the
// preview window's pane as the pipeline delivers its pictures.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/StackPanel.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QTimer>

void MainController::showLoupe(int position)
{
    if (!m_library || position < 0 || position >= numberOfItems())
        return;
    m_member = 0;
    m_seenInStack = {0};
    m_cycling = 0;
    m_position = position;
    m_currentPhoto = currentPhotoIndex();
    m_mode = Mode::loupe;
    m_returningFromPreview = true;
    PreviewWindow *window = preview();
    if (m_pipeline)
        m_pipeline->keepLoupe(ring());
    rebuildStrip();
    if (!quiet) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    window->pane()->setFocus();
    refreshLoupe();
    referenceLayoutChanged();
}

void MainController::showInLoupe(int position, int member)
{
    if (m_mode != Mode::loupe || position != m_position)
        showLoupe(position);
    if (m_mode == Mode::loupe && member != m_member)
        selectInStack(member);
}

void MainController::leaveLoupe()
{
    const bool fromLoupe = m_mode == Mode::loupe;
    m_mode = Mode::grid;
    m_zoomPendingAt.reset();
    m_fullLoading.reset();
    if (m_preview) {
        m_preview->pane()->showFitted();
        m_preview->pane()->showVideo(std::nullopt);
        m_preview->pane()->show360({});
    }
    if (m_pipeline)
        m_pipeline->dropFull();
    m_heldFull.reset();
    if (m_preview && m_preview->isVisible())
        m_preview->hide();
    if (m_pipeline)
        m_pipeline->keepLoupe({});
    if (!quiet && m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
    if (fromLoupe && m_library && numberOfItems() > 0 && m_returningFromPreview)
        selectInGrid(m_position);
    m_returningFromPreview = false;
    if (fromLoupe) {
        QPointer<MainController> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->dropThumbsOutOfView();
        });
    }
}

bool MainController::currentIs360(int photo) const
{
    if (m_library->photos().at(photo).is360())
        return true;
    const std::optional<PhotoInfo> &info = m_library->infos().value(photo);
    return info && info->extra.value(QStringLiteral("projection")) == QStringLiteral("360");
}

void MainController::refreshLoupe()
{
    const std::optional<int> current = currentPhotoIndex();
    if (!m_library || !current)
        return;
    m_currentPhoto = current;
    noteMove();
    const Photo &photo = m_library->photos().at(*current);
    const QString &url = photo.url();
    PreviewWindow *window = preview();
    LoupeView *pane = window->pane();
    window->side()->showEdits()->setEnabled(photo.isRAW());
    const bool is360 = currentIs360(*current);
    const bool isVideo = photo.isVideo();
    pane->showVideo(isVideo && !is360 ? std::optional<QString>(url) : std::nullopt);
    pane->show360(is360 ? QStringList{url} + photo.extraFiles() : QStringList());
    showBestPicture(url);
    updateLoupeInfo();
    if (m_pipeline) {
        QList<QString> kept;
        for (const int index : ringPhotos())
            if (!(is360 || isVideo) || !m_library->photos().at(index).isVideo())
                kept.append(m_library->photos().at(index).url());
        m_pipeline->keepLoupe(kept);
    }
    refreshPreviewChrome();
    followInGrid();
    refreshFaceStrip();
    refreshCropAndClipping();
}

void MainController::showBestPicture(const QString &url)
{
    LoupeView *pane = preview()->pane();
    const QImage loupe = m_pipeline ? m_pipeline->loupeImage(url) : QImage();
    if (!loupe.isNull()) {
        pane->setImage(loupe, url, LoupeView::Shown::full);
        if (onLoupeShown)
            onLoupeShown(url);
        return;
    }
    const QImage thumb = m_pipeline ? m_pipeline->thumbImage(url) : QImage();
    if (!thumb.isNull())
        pane->setImage(thumb, url, LoupeView::Shown::thumb);
    else
        pane->setImage(QImage(), url, LoupeView::Shown::stale);
}

void MainController::loupeImageArrived(const QString &url)
{
    if (m_mode == Mode::loupe && m_reference && m_reference->path == url)
        refreshReference();
    if (m_mode != Mode::loupe || currentURL() != url || !m_pipeline)
        return;
    const QImage picture = m_pipeline->loupeImage(url);
    if (picture.isNull())
        return;
    LoupeView *pane = preview()->pane();
    pane->setImage(picture, url, LoupeView::Shown::full);
    if (onLoupeShown)
        onLoupeShown(url);
    if (m_zoomPendingAt && !pane->zoomed())
        zoomIn(*m_zoomPendingAt, std::nullopt);
    refreshPreviewChrome();
}

void MainController::thumbArrived(const QString &url)
{
    thumbReady(url);
    const auto found = m_visiblePosition.constFind(url);
    if (m_mode != Mode::loupe || !m_pipeline || !m_preview || found == m_visiblePosition.constEnd())
        return;
    m_preview->strip()->refreshPicture(url);
    if (*found != m_position)
        return;
    const QImage thumb = m_pipeline->thumbImage(url);
    preview()->pane()->stackPanel()->updateImage(url, thumb.isNull() ? std::nullopt : std::optional<QImage>(thumb));
    if (currentURL() == url && preview()->pane()->shown() != LoupeView::Shown::full)
        refreshLoupe();
}

void MainController::step(int delta)
{
    const int target = m_position + delta;
    if (target >= 0 && target < numberOfItems())
        previewFollowSheet(target);
}

void MainController::followInGrid()
{
    if (m_mode != Mode::loupe || !m_grid || m_position < 0 || m_position >= numberOfItems())
        return;
    if (m_grid->selectedItems().size() <= 1 && m_grid->selectedItems() != QList<int>{m_position}) {
        m_grid->setSelection({m_position});
        updateStatus();
    }
    m_grid->scrollToItem(m_position);
}

void MainController::selectInGrid(int position)
{
    if (!m_grid)
        return;
    m_grid->setSelection({position});
    m_grid->centreOnItem(position);
}

void MainController::leaveZoom()
{
    if (m_preview)
        m_preview->pane()->showFitted();
}

void MainController::layOutLoupeOverlays()
{
    preview()->pane()->layoutOverlays();
}
