// The preview window's controls wired to the controller, and its layout and full view.
// Every callback holds the controller weakly and does nothing once it is gone.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/PreviewWindow/FaceStripView.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Platform/Notifications.h"

namespace {

const QString infoViewsChanged = QStringLiteral("KorveloInfoViewsChanged");

} // namespace

void MainController::wireLoupe()
{
    QPointer<MainController> self(this);
    PreviewWindow *window = m_preview.get();
    window->onClose = [self] {
        if (self && self->m_mode == Mode::loupe)
            self->showGrid();
    };
    window->pane()->onContextMenu = [self] { return self ? self->loupeMenu() : nullptr; };
    using Tool = PreviewToolbar::Action;
    window->toolbar()->onAction = [self](Tool action) {
        if (!self)
            return;
        switch (action) {
        case Tool::Previous: self->previewPrevious(); break;
        case Tool::Next: self->previewNext(); break;
        case Tool::Select: self->previewSelect(); break;
        case Tool::Deselect: self->previewDeselect(); break;
        case Tool::LayoutChanged: self->previewLayoutChanged(); break;
        case Tool::Restore: self->previewRestore(); break;
        case Tool::FullView: self->previewFullView(); break;
        case Tool::RotateCCW: self->previewRotateCCW(); break;
        case Tool::RotateCW: self->previewRotateCW(); break;
        case Tool::Swap: self->swapWithReference(); break;
        default:
            if (self->onPreviewTool)
                self->onPreviewTool(action);
            break;
        }
    };
    window->side()->onFold = [self] {
        if (self)
            self->refreshFaceStrip();
    };
    window->side()->faces()->onPick = [self](int cell) {
        if (self)
            self->pickFaceCell(cell);
    };
    window->side()->onInfoViewChanged = [self] {
        if (self)
            self->refreshPreviewChrome();
    };
    Notifications::center().observe(
        infoViewsChanged, this,
        [self](const Notification &) {
            if (!self)
                return;
            self->preview()->side()->reloadInfoViews();
            self->refreshPreviewChrome();
        },
        Notifications::Delivery::MainThread);
    window->side()->showAmount(zoomAmount);

    LoupeView *pane = window->pane();
    pane->onZoomIn = [self](QPointF fraction) {
        if (self)
            self->zoomClicked(fraction);
    };
    pane->onZoomOut = [self] {
        if (self)
            self->zoomToFit();
    };
    pane->onZoomAmount = [self](std::optional<double> amount) {
        if (!self)
            return;
        if (amount)
            self->presetZoom(*amount);
        else
            self->zoomToFit();
    };
    pane->onZoomStep = [self](int direction, std::optional<QPointF> fraction) {
        if (self)
            self->zoomStep(direction, fraction);
    };
    pane->onWheelStep = [self](int direction) {
        if (self)
            self->stepInPreview(direction);
    };

    PreviewStrip *strip = window->strip();
    strip->image = [self](const QString &url) -> std::optional<QImage> {
        if (!self || !self->m_pipeline)
            return std::nullopt;
        const QImage thumb = self->m_pipeline->thumbImage(url);
        return thumb.isNull() ? std::nullopt : std::optional<QImage>(thumb);
    };
    strip->request = [self](const QString &url) {
        if (self && self->m_pipeline)
            self->m_pipeline->requestThumb(url);
    };
    strip->onScrolled = [self](const QStringList &) {
        if (self)
            self->dropThumbsOutOfView();
    };
    strip->onPick = [self](int row) {
        if (self)
            self->jumpToStripRow(row);
    };
    strip->onSelectedOnly = [self](bool selectedOnly) {
        if (!self)
            return;
        self->m_stripSelectedOnly = selectedOnly;
        self->rebuildStrip();
        self->refreshLoupe();
    };
}

void MainController::previewLayoutChanged()
{
    const std::optional<PreviewLayout> layout = previewLayoutFrom(preview()->toolbar()->layoutControl()->selectedSegment());
    setPreviewLayout(layout.value_or(PreviewLayout::Single));
}

void MainController::setPreviewLayout(PreviewLayout layout)
{
    preview()->setLayout(layout);
    if (onLayoutChanged)
        onLayoutChanged();
}

void MainController::previewFullView()
{
    PreviewWindow *window = preview();
    // The window stores "previewFullView" with the panels' state and lays itself out again.
    window->setPanelsShown(!window->panelsShown());
}

void MainController::previewRestore()
{
    preview()->setPanelsShown(true);
}
