// Switching between the grid and the loupe, and putting the current photo into the
// preview window's pane as the pipeline delivers its pictures.
#include "Korvelo/MainWindow/PreviewWiring.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/CropTool.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/StackPanel.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QTimer>

void PreviewWiring::showLoupe(int position)
{
    if (!m_main.library() || position < 0 || position >= m_main.sheetDataSource().numberOfItems())
        return;
    m_main.place().enterGroup(position);
    m_main.place().setCurrentPhoto(m_main.currentPhotoIndex());
    m_main.place().setMode(MainController::Mode::loupe);
    m_returningFromPreview = true;
    PreviewWindow *window = m_main.preview();
    if (m_main.pipeline())
        m_main.pipeline()->keepLoupe(ring());
    rebuildStrip();
    if (!m_main.quiet()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    window->pane()->setFocus();
    refreshLoupe();
    m_main.reference().referenceLayoutChanged();
}

void PreviewWiring::showInLoupe(int position, int member)
{
    if (m_main.place().mode() != MainController::Mode::loupe || position != m_main.place().position())
        showLoupe(position);
    if (m_main.place().mode() == MainController::Mode::loupe && member != m_main.place().member())
        selectInStack(member);
}

void PreviewWiring::leaveLoupe()
{
    const bool fromLoupe = m_main.place().mode() == MainController::Mode::loupe;
    m_main.place().setMode(MainController::Mode::grid);
    m_main.loupeTools().stopWaitingForFull();
    if (m_main.previewIfMade()) {
        m_main.previewIfMade()->pane()->showFitted();
        m_main.previewIfMade()->pane()->showVideo(std::nullopt);
        m_main.previewIfMade()->pane()->show360({});
    }
    if (m_main.pipeline())
        m_main.pipeline()->dropFull();
    m_main.loupeTools().dropHeldFull();
    if (m_main.previewIfMade() && m_main.previewIfMade()->isVisible())
        m_main.previewIfMade()->hide();
    if (m_main.pipeline())
        m_main.pipeline()->keepLoupe({});
    if (!m_main.quiet() && m_main.window()) {
        m_main.window()->raise();
        m_main.window()->activateWindow();
    }
    if (fromLoupe && m_main.library() && m_main.sheetDataSource().numberOfItems() > 0 && m_returningFromPreview)
        selectInGrid(m_main.place().position());
    m_returningFromPreview = false;
    if (fromLoupe) {
        QPointer<PreviewWiring> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_main.sheetDataSource().dropThumbsOutOfView();
        });
    }
}

bool PreviewWiring::currentIs360(int photo) const
{
    if (m_main.library()->photos().at(photo).is360())
        return true;
    const std::optional<PhotoInfo> &info = m_main.library()->infos().value(photo);
    return info && info->extra.value(QStringLiteral("projection")) == QStringLiteral("360");
}

void PreviewWiring::refreshLoupe()
{
    const std::optional<int> current = m_main.currentPhotoIndex();
    if (!m_main.library() || !current)
        return;
    m_main.place().setCurrentPhoto(current);
    m_main.cullPace().noteMove();
    const Photo &photo = m_main.library()->photos().at(*current);
    const QString &url = photo.url();
    PreviewWindow *window = m_main.preview();
    LoupeView *pane = window->pane();
    window->side()->showEdits()->setEnabled(photo.isRAW());
    const bool is360 = currentIs360(*current);
    const bool isVideo = photo.isVideo();
    pane->showVideo(isVideo && !is360 ? std::optional<QString>(url) : std::nullopt);
    pane->show360(is360 ? QStringList{url} + photo.extraFiles() : QStringList());
    showBestPicture(url);
    m_main.loupeTools().updateLoupeInfo();
    if (m_main.pipeline()) {
        QList<QString> kept;
        for (const int index : ringPhotos())
            if (!(is360 || isVideo) || !m_main.library()->photos().at(index).isVideo())
                kept.append(m_main.library()->photos().at(index).url());
        m_main.pipeline()->keepLoupe(kept);
    }
    refreshPreviewChrome();
    followInGrid();
    m_main.loupeTools().refreshFaceStrip();
    m_main.cropTool().refreshCropAndClipping();
}

void PreviewWiring::showBestPicture(const QString &url)
{
    LoupeView *pane = m_main.preview()->pane();
    const QImage loupe = m_main.pipeline() ? m_main.pipeline()->loupeImage(url) : QImage();
    if (!loupe.isNull()) {
        pane->setImage(loupe, url, LoupeView::Shown::full);
        if (onLoupeShown)
            onLoupeShown(url);
        return;
    }
    const QImage thumb = m_main.pipeline() ? m_main.pipeline()->thumbImage(url) : QImage();
    if (!thumb.isNull())
        pane->setImage(thumb, url, LoupeView::Shown::thumb);
    else
        pane->setImage(QImage(), url, LoupeView::Shown::stale);
}

void PreviewWiring::loupeImageArrived(const QString &url)
{
    if (m_main.place().mode() == MainController::Mode::loupe)
        m_main.reference().loupeImageArrived(url);
    if (m_main.place().mode() != MainController::Mode::loupe || m_main.loupeTools().currentURL() != url || !m_main.pipeline())
        return;
    const QImage picture = m_main.pipeline()->loupeImage(url);
    if (picture.isNull())
        return;
    LoupeView *pane = m_main.preview()->pane();
    pane->setImage(picture, url, LoupeView::Shown::full);
    if (onLoupeShown)
        onLoupeShown(url);
    if (const std::optional<QPointF> pending = m_main.loupeTools().pendingZoom(); pending && !pane->zoomed())
        m_main.loupeTools().zoomIn(*pending, std::nullopt);
    refreshPreviewChrome();
}

void PreviewWiring::thumbArrived(const QString &url)
{
    m_main.sheetDataSource().thumbReady(url);
    const std::optional<int> found = m_main.place().visiblePosition(url);
    if (m_main.place().mode() != MainController::Mode::loupe || !m_main.pipeline() || !m_main.previewIfMade() || !found)
        return;
    m_main.previewIfMade()->strip()->refreshPicture(url);
    if (*found != m_main.place().position())
        return;
    const QImage thumb = m_main.pipeline()->thumbImage(url);
    m_main.preview()->pane()->stackPanel()->updateImage(url,
                                                        thumb.isNull() ? std::nullopt : std::optional<QImage>(thumb));
    if (m_main.loupeTools().currentURL() == url && m_main.preview()->pane()->shown() != LoupeView::Shown::full)
        refreshLoupe();
}

void PreviewWiring::step(int delta)
{
    const int target = m_main.place().position() + delta;
    if (target >= 0 && target < m_main.sheetDataSource().numberOfItems())
        m_main.cullKeys().previewFollowSheet(target);
}

void PreviewWiring::followInGrid()
{
    if (m_main.place().mode() != MainController::Mode::loupe || !m_main.grid() || m_main.place().position() < 0
        || m_main.place().position() >= m_main.sheetDataSource().numberOfItems())
        return;
    if (m_main.grid()->selectedItems().size() <= 1 && m_main.grid()->selectedItems() != QList<int>{m_main.place().position()}) {
        m_main.grid()->setSelection({m_main.place().position()});
        m_main.sheetStatus().updateStatus();
    }
    m_main.grid()->scrollToItem(m_main.place().position());
}

void PreviewWiring::selectInGrid(int position)
{
    if (!m_main.grid())
        return;
    m_main.grid()->setSelection({position});
    m_main.grid()->centreOnItem(position);
}

void PreviewWiring::leaveZoom()
{
    if (m_main.previewIfMade())
        m_main.previewIfMade()->pane()->showFitted();
}

void PreviewWiring::layOutLoupeOverlays()
{
    m_main.preview()->pane()->layoutOverlays();
}
