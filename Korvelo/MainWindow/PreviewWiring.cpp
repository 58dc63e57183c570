// The preview window's controls wired to the controller, and its layout and full view.
// Every callback holds this role weakly and does nothing once it is gone.
#include "Korvelo/MainWindow/PreviewWiring.h"

#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/CurrentFile.h"
#include "Korvelo/MainWindow/FileSheets.h"
#include "Korvelo/MainWindow/Seams/Window/InfoShowing.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeInfo.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeMenu.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupePaneZoom.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoDeleting.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoEditing.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoSharing.h"
#include "Korvelo/MainWindow/Seams/Loupe/PreviewRotation.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbTrimming.h"
#include "Korvelo/PreviewWindow/FaceStripView.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Selects/SelectsReview.h"
#include "Korvelo/SettingsWindow/SettingsPage.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/StackPanel.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

namespace {

const QString infoViewsChanged = QStringLiteral("KorveloInfoViewsChanged");

} // namespace

PreviewWiring::PreviewWiring(const Neighbours &neighbours, const LaterNeighbours &later)
    : m_sheet(neighbours.sheet)
    , m_window(neighbours.window)
    , m_pictures(neighbours.pictures)
    , m_cells(neighbours.cells)
    , m_thumbs(neighbours.thumbs)
    , m_arrivals(neighbours.arrivals)
    , m_ratings(neighbours.ratings)
    , m_pace(neighbours.pace)
    , m_status(neighbours.status)
    , m_showPreferences(neighbours.showPreferences)
    , m_later(later)
{
}

void PreviewWiring::wireLoupe()
{
    QPointer<PreviewWiring> self(this);
    PreviewWindow *window = m_sheet.previewIfMade();
    window->onClose = [self] {
        if (self && self->m_sheet.place().mode() == SheetPlace::Mode::loupe)
            self->m_sheet.showGrid();
    };
    window->pane()->onContextMenu = [self] { return self ? self->m_later.menu->loupeMenu() : nullptr; };
    window->toolbar()->onAction = [self](PreviewToolbar::Action action) {
        if (!self)
            return;
        if (const std::function<void()> answer = self->toolAnswer(action))
            answer();
    };
    window->side()->onFold = [self] {
        if (self)
            self->m_later.loupeInfo->refreshFaceStrip();
    };
    window->side()->faces()->onPick = [self](int cell) {
        if (self)
            self->m_later.loupeInfo->pickFaceCell(cell);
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
        self->m_showPreferences();
    };
    Notifications::center().observe(
        infoViewsChanged, this,
        [self](const Notification &) {
            if (!self)
                return;
            self->m_sheet.preview()->side()->reloadInfoViews();
            self->refreshPreviewChrome();
        },
        Notifications::Delivery::MainThread);
    window->side()->showAmount(m_later.paneZoom->zoomAmount());
    // Wrap-around turned on or off in the settings lights or greys the steps past the ends.
    connect(&Defaults::standard(), &Defaults::changed, this, [self](const QString &key) {
        if (self && key == QLatin1String("wrapAround"))
            self->refreshToolReasons();
    });

    LoupeView *pane = window->pane();
    pane->onZoomIn = [self](QPointF fraction) {
        if (self)
            self->m_later.paneZoom->zoomClicked(fraction);
    };
    pane->onZoomOut = [self] {
        if (self)
            self->m_later.paneZoom->zoomToFit();
    };
    pane->onZoomAmount = [self](std::optional<double> amount) {
        if (!self)
            return;
        if (amount)
            self->m_later.paneZoom->presetZoom(*amount);
        else
            self->m_later.paneZoom->zoomToFit();
    };
    pane->onZoomStep = [self](int direction, std::optional<QPointF> fraction) {
        if (self)
            self->m_later.zoom->zoomStep(direction, fraction);
    };
    // The part in view, sharp at full size while the whole photo is still being decoded;
    // dropped when the loupe has moved on to another photo by the time it arrives.
    pane->onSharpRegionWanted = [self, pane = QPointer<LoupeView>(pane)](QRectF fraction, QSize onScreen) {
        if (!self || !self->m_pictures.pipeline())
            return;
        const std::optional<QString> url = self->m_later.currentFile->currentURL();
        if (!url)
            return;
        self->m_pictures.pipeline()->loadRegion(*url, fraction, onScreen, [pane, url = *url](const QImage &part, const QRectF &covered) {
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
        if (!self || !self->m_pictures.pipeline())
            return std::nullopt;
        const QImage thumb = self->m_pictures.pipeline()->thumbImage(url);
        return thumb.isNull() ? std::nullopt : std::optional<QImage>(thumb);
    };
    strip->request = [self](const QString &url) {
        if (self && self->m_pictures.pipeline())
            self->m_pictures.pipeline()->requestThumb(url);
    };
    strip->onScrolled = [self](const QStringList &) {
        if (self)
            self->m_thumbs.dropThumbsOutOfView();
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
    case Tool::RotateCCW: return [this] { m_later.rotation->previewRotateCCW(); };
    case Tool::RotateCW: return [this] { m_later.rotation->previewRotateCW(); };
    case Tool::Swap: return [this] { m_later.reference->swapWithReference(); };
    case Tool::Info: return [this] { m_later.info->showInfo(); };
    case Tool::Edit: return [this] { m_later.editing->editPhotos(std::nullopt, false); };
    case Tool::Copy: return [this] { FileSheets(m_later.commands()).copyMovePhotos(); };
    case Tool::Delete: return [this] { m_later.deleting->deletePhotos(); };
    case Tool::Share: return [this] { shareFromPreview(); };
    case Tool::AllReviewed: return [this] { SelectsReview(*m_later.selects).allReviewed(); };
    default: return {};
    }
}

void PreviewWiring::shareFromPreview()
{
    // The photographer looks at the preview window: the main window's banner lies behind it.
    const QPointer<PreviewWindow> preview(m_sheet.preview());
    m_later.sharing->sharePhotos(std::nullopt, std::nullopt, [preview](const QString &message, bool, bool) {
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
        previewLayoutFrom(m_sheet.preview()->toolbar()->layoutControl()->selectedSegment());
    setPreviewLayout(layout.value_or(PreviewLayout::Single));
}

void PreviewWiring::setPreviewLayout(PreviewLayout layout)
{
    m_sheet.preview()->setLayout(layout);
    if (onLayoutChanged)
        onLayoutChanged();
    refreshToolReasons();
}

void PreviewWiring::previewFullView()
{
    PreviewWindow *window = m_sheet.preview();
    // The window stores "previewFullView" with the panels' state and lays itself out again.
    window->setPanelsShown(!window->panelsShown());
}

void PreviewWiring::previewRestore()
{
    m_sheet.preview()->setPanelsShown(true);
}
