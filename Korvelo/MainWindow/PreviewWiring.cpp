// The preview window's controls wired to the controller, and its layout and full view.
// Every callback holds this role weakly and does nothing once it is gone.
#include "Korvelo/MainWindow/PreviewWiring.h"

#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/FileSheets.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/PhotoMenus.h"
#include "Korvelo/MainWindow/PhotoRotation.h"
#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/PreviewWindow/FaceStripView.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Selects/SelectsReview.h"
#include "Korvelo/SettingsWindow/SettingsPage.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/StackPanel.h"
#include "Platform/Defaults.h"
#include "Platform/Notifications.h"

namespace {

const QString infoViewsChanged = QStringLiteral("KorveloInfoViewsChanged");

} // namespace

PreviewWiring::PreviewWiring(MainController &main)
    : m_main(main)
{
}

void PreviewWiring::wireLoupe()
{
    QPointer<PreviewWiring> self(this);
    PreviewWindow *window = m_main.previewIfMade();
    window->onClose = [self] {
        if (self && self->m_main.place().mode() == MainController::Mode::loupe)
            self->m_main.showGrid();
    };
    window->pane()->onContextMenu = [self] { return self ? self->m_main.photoMenus().loupeMenu() : nullptr; };
    window->toolbar()->onAction = [self](PreviewToolbar::Action action) {
        if (!self)
            return;
        if (const std::function<void()> answer = self->toolAnswer(action))
            answer();
    };
    window->side()->onFold = [self] {
        if (self)
            self->m_main.loupeTools().refreshFaceStrip();
    };
    window->side()->faces()->onPick = [self](int cell) {
        if (self)
            self->m_main.loupeTools().pickFaceCell(cell);
    };
    window->side()->onInfoViewChanged = [self] {
        if (self)
            self->refreshPreviewChrome();
    };
    // Views are made on the settings' Preview page, where the info text is edited.
    window->side()->onOpenSettings = [self] {
        if (!self)
            return;
        Defaults::standard().setValue(SettingsPages::paneKey, SettingsPages::title(SettingsPage::preview));
        emit self->m_main.preferencesRequested();
    };
    Notifications::center().observe(
        infoViewsChanged, this,
        [self](const Notification &) {
            if (!self)
                return;
            self->m_main.preview()->side()->reloadInfoViews();
            self->refreshPreviewChrome();
        },
        Notifications::Delivery::MainThread);
    window->side()->showAmount(m_main.loupeTools().zoomAmount());

    LoupeView *pane = window->pane();
    pane->onZoomIn = [self](QPointF fraction) {
        if (self)
            self->m_main.loupeTools().zoomClicked(fraction);
    };
    pane->onZoomOut = [self] {
        if (self)
            self->m_main.loupeTools().zoomToFit();
    };
    pane->onZoomAmount = [self](std::optional<double> amount) {
        if (!self)
            return;
        if (amount)
            self->m_main.loupeTools().presetZoom(*amount);
        else
            self->m_main.loupeTools().zoomToFit();
    };
    pane->onZoomStep = [self](int direction, std::optional<QPointF> fraction) {
        if (self)
            self->m_main.loupeTools().zoomStep(direction, fraction);
    };
    // The part in view, sharp at full size while the whole photo is still being decoded;
    // dropped when the loupe has moved on to another photo by the time it arrives.
    pane->onSharpRegionWanted = [self, pane = QPointer<LoupeView>(pane)](QRectF fraction, QSize onScreen) {
        if (!self || !self->m_main.pipeline())
            return;
        const std::optional<QString> url = self->m_main.loupeTools().currentURL();
        if (!url)
            return;
        self->m_main.pipeline()->loadRegion(*url, fraction, onScreen, [pane, url = *url](const QImage &part, const QRectF &covered) {
            if (pane && pane->shownURL() == url)
                pane->showSharpRegion(part, covered);
        });
    };
    pane->onWheelStep = [self](int direction) {
        if (self)
            self->stepInPreview(direction);
    };
    pane->stackPanel()->onSelect = [self](int member) {
        if (self)
            self->selectInStack(member);
    };
    // Folded, the panel is a tab at the loupe's edge: the loupe places it again.
    pane->stackPanel()->onCollapse = [pane = QPointer<LoupeView>(pane)] {
        if (pane)
            pane->layOut();
    };

    PreviewStrip *strip = window->strip();
    strip->image = [self](const QString &url) -> std::optional<QImage> {
        if (!self || !self->m_main.pipeline())
            return std::nullopt;
        const QImage thumb = self->m_main.pipeline()->thumbImage(url);
        return thumb.isNull() ? std::nullopt : std::optional<QImage>(thumb);
    };
    strip->request = [self](const QString &url) {
        if (self && self->m_main.pipeline())
            self->m_main.pipeline()->requestThumb(url);
    };
    strip->onScrolled = [self](const QStringList &) {
        if (self)
            self->m_main.sheetDataSource().dropThumbsOutOfView();
    };
    strip->onPick = [self](int row) {
        if (self)
            self->jumpToStripRow(row);
    };
    strip->onSelectedOnly = [self](bool selectedOnly) {
        if (self)
            self->showStripSelectedOnly(selectedOnly);
    };
}

std::function<void()> PreviewWiring::toolAnswer(PreviewToolbar::Action action)
{
    using Tool = PreviewToolbar::Action;
    switch (action) {
    case Tool::Previous: return [this] { previewPrevious(); };
    case Tool::Next: return [this] { previewNext(); };
    case Tool::Select: return [this] { previewSelect(); };
    case Tool::Deselect: return [this] { previewDeselect(); };
    case Tool::LayoutChanged: return [this] { previewLayoutChanged(); };
    case Tool::Restore: return [this] { previewRestore(); };
    case Tool::FullView: return [this] { previewFullView(); };
    case Tool::RotateCCW: return [this] { m_main.photoRotation().previewRotateCCW(); };
    case Tool::RotateCW: return [this] { m_main.photoRotation().previewRotateCW(); };
    case Tool::Swap: return [this] { m_main.reference().swapWithReference(); };
    case Tool::Info: return [this] { m_main.metadataPanels().showInfo(); };
    case Tool::Edit: return [this] { m_main.sheetOutput().editPhotos(std::nullopt, false); };
    case Tool::Copy: return [this] { FileSheets(m_main.commandNeighbours()).copyMovePhotos(); };
    case Tool::Delete: return [this] { m_main.folderChanges().deletePhotos(); };
    case Tool::Share: return [this] { shareFromPreview(); };
    case Tool::AllReviewed: return [this] { SelectsReview(m_main.selectsHost()).allReviewed(); };
    default: return {};
    }
}

void PreviewWiring::shareFromPreview()
{
    // The photographer looks at the preview window: the main window's banner lies behind it.
    const QPointer<PreviewWindow> preview(m_main.preview());
    m_main.sheetOutput().sharePhotos(std::nullopt, std::nullopt, [preview](const QString &message, bool, bool) {
        if (preview)
            preview->flash(message);
    });
}

bool PreviewWiring::answers(PreviewToolbar::Action action)
{
    return bool(toolAnswer(action));
}

void PreviewWiring::previewLayoutChanged()
{
    const std::optional<PreviewLayout> layout =
        previewLayoutFrom(m_main.preview()->toolbar()->layoutControl()->selectedSegment());
    setPreviewLayout(layout.value_or(PreviewLayout::Single));
}

void PreviewWiring::setPreviewLayout(PreviewLayout layout)
{
    m_main.preview()->setLayout(layout);
    if (onLayoutChanged)
        onLayoutChanged();
}

void PreviewWiring::previewFullView()
{
    PreviewWindow *window = m_main.preview();
    // The window stores "previewFullView" with the panels' state and lays itself out again.
    window->setPanelsShown(!window->panelsShown());
}

void PreviewWiring::previewRestore()
{
    m_main.preview()->setPanelsShown(true);
}
