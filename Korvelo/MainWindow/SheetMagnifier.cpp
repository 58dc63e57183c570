// The in-sheet magnifier, which shows a pressed thumbnail's photo at one image pixel per
// screen pixel, and the switch between photos as shot and their Lightroom edits, which
// reloads every picture on show.
#include "Korvelo/MainWindow/SheetMagnifier.h"

#include "Korvelo/Common/Windows/WindowPlacement.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferencePicture.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/MainWindow/Seams/Loupe/ZoomedPicture.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/KeyButton.h"
#include "Korvelo/SheetChrome/SheetLoupe.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// Capture facts this narrow describe a preview rather than the photo.
constexpr qint64 leastFactsWidth = 100;
// Until the full image comes, a preview without facts stands in at this many times its size.
constexpr int previewStretch = 8;
// The lens leaves the cells around the pressed one in view: a magnifier as large as the
// sheet read as the sheet going blank.
constexpr QSize lensSize(480, 360);

// Strictly wider than high, so a square counts as not landscape.
bool isLandscape(QSize size)
{
    return size.width() > size.height();
}

} // namespace

// Keeps references rather than copies, so each neighbour must outlive the magnifier. The grid gets
// its callbacks only from wireMagnifier.
SheetMagnifier::SheetMagnifier(const Neighbours &neighbours)
    : m_sheet(neighbours.sheet)
    , m_cells(neighbours.cells)
    , m_pictures(neighbours.pictures)
    , m_zoomed(neighbours.zoomed)
    , m_reference(neighbours.reference)
    , m_refresh(neighbours.refresh)
{
}

void SheetMagnifier::wireMagnifier()
{
    // The grid holds the callbacks below, and each checks this guarded pointer, which turns null
    // when the magnifier is destroyed. With a bare this, a later press would reach a dead object.
    const QPointer<SheetMagnifier> self(this);
    m_sheet.grid()->onLoupeBegin = [self](int item, QPointF fraction) {
        if (self)
            self->sheetLoupeBegin(item, fraction);
    };
    m_sheet.grid()->onLoupeDrag = [self](QPointF movement) {
        if (self)
            self->m_sheet.views().sheetLoupe->pan(movement);
    };
    m_sheet.grid()->onLoupeEnd = [self] {
        if (!self)
            return;
        // With no URL set, a full image still loading is dropped when it arrives, and setShowEdits
        // no longer reloads the lens.
        self->m_sheetLoupeURL.reset();
        self->m_sheet.views().sheetLoupe->hide();
    };
    m_sheet.grid()->onLoupeKey = [self](QKeyEvent *event) {
        if (self)
            self->sheetLoupeKey(*event);
    };
    connect(m_sheet.views().toolbar->showEdits(), &KeyButton::clicked, this, &SheetMagnifier::toggleShowEdits);
}

void SheetMagnifier::sheetLoupeBegin(int position, QPointF fraction)
{
    // The position must name a cell on show, since it indexes the library's groups below.
    if (!m_sheet.library() || position < 0 || position >= m_cells.numberOfItems())
        return;
    const std::span<const int> stack = m_sheet.library()->groups().at(position);
    if (stack.empty())
        return;
    const int photo = stack.front();
    const QString url = m_sheet.library()->photos().at(photo).url();
    const std::optional<PhotoInfo> &info = m_sheet.library()->infos().value(photo);
    // The loupe's image is preferred, and the thumbnail stands in when there is none. Both can be
    // null, and the lens then opens without a picture until the full image comes.
    QImage picture = m_pictures.pipeline() ? m_pictures.pipeline()->loupeImage(url) : QImage();
    if (picture.isNull() && m_pictures.pipeline())
        picture = m_pictures.pipeline()->thumbImage(url);

    const QSize facts = info ? QSize(int(info->width), int(info->height)) : QSize(0, 0);
    // Chooses the size the preview is stretched to. Facts of 6000 x 4000 are taken as they are;
    // facts only 80 wide beside a 320 x 214 preview give way to 2560 x 1712. Without a preview the
    // facts stand, however narrow, or 0 x 0 when there are none.
    QSize size = info && info->width >= leastFactsWidth ? facts
                 : !picture.isNull()                    ? picture.size() * previewStretch
                                                        : facts;
    // Facts in the sensor's orientation describe a turned photo: the picture shows it.
    if (!picture.isNull() && !size.isEmpty() && isLandscape(picture.size()) != isLandscape(size))
        size.transpose();
    placeLens(position, fraction);
    m_sheet.views().sheetLoupe->show(picture, size, fraction);
    m_sheet.views().sheetLoupe->raise();
    // Set before the load starts, because the load's callback compares against it and drops an
    // image whose URL differs.
    m_sheetLoupeURL = url;
    loadSheetLoupeFull(url);
}

void SheetMagnifier::placeLens(int position, QPointF fraction)
{
    SheetLoupe *lens = m_sheet.views().sheetLoupe;
    GridView *grid = m_sheet.grid();
    QWidget *sheet = lens->parentWidget();
    // The mapping below needs the lens's parent to be an ancestor of the grid; otherwise the lens
    // keeps the geometry it had.
    if (!grid || !sheet || !sheet->isAncestorOf(grid))
        return;
    // The picture's rectangle is relative to its cell, so the cell's corner is added to bring it
    // into viewport coordinates.
    const QRectF picture = grid->cell(position).pictureRect().translated(grid->visualRect(position).topLeft());
    // The fraction runs over the picture, not the cell: a picture starting at x 20 and 200 wide,
    // pressed at 0.25, gives x 70.
    const QPointF spot = picture.topLeft() + QPointF(picture.width() * fraction.x(), picture.height() * fraction.y());
    // A grid smaller than the lens shrinks it: in a grid of 400 x 600 the lens becomes 400 x 360.
    QRect placed(QPoint(), lensSize.boundedTo(grid->size()));
    // A child widget's geometry is in its parent's coordinates, hence the mapping from the
    // viewport to the sheet.
    placed.moveCenter(grid->viewport()->mapTo(sheet, spot.toPoint()));
    lens->setGeometry(WindowPlacement::fitted(placed, QSize(), grid->geometry()));
}

void SheetMagnifier::loadSheetLoupeFull(const QString &url)
{
    // Without a pipeline the lens keeps the preview it was given.
    if (!m_pictures.pipeline())
        return;
    QPointer<SheetMagnifier> self(this);
    m_pictures.pipeline()->loadFull(url, [self, url](const QImage &image) {
        // A release before the image came, or a press on another photo since, leaves it.
        if (self && !image.isNull() && self->m_sheetLoupeURL == url)
            self->m_sheet.views().sheetLoupe->replaceImage(image);
    });
}

void SheetMagnifier::sheetLoupeKey(const QKeyEvent &event)
{
    // Only these four modifiers are compared, so a keypad flag does not spoil the shortcut, while
    // an added Shift or Meta does.
    const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == (Qt::ControlModifier | Qt::AltModifier) && event.key() == Qt::Key_E)
        setShowEdits(!showEditsOn());
}

void SheetMagnifier::setShowEdits(bool on)
{
    // The setting and the pipeline change before anything reloads, so that the loads further down
    // ask for pictures in the new state.
    Defaults::standard().setValue(QStringLiteral("showLightroomEdits"), on);
    if (m_pictures.pipeline())
        m_pictures.pipeline()->setShowEdits(on);
    QCheckBox *box = m_sheet.preview()->side()->showEdits();
    // Setting the box emits its signals when its state changes, and a handler that leads to
    // showEditsToggled would run this whole switch again. The blocker holds until the method
    // returns.
    const QSignalBlocker showingIt(box);
    box->setChecked(on);
    if (m_sheet.views().toolbar)
        SheetToolbar::setKey(m_sheet.views().toolbar->showEdits(), on);
    // Full images held from the former state are let go before the zoom or the loupe is shown
    // again, which could otherwise use them.
    m_zoomed.dropHeldFull();
    m_reference.forgetHeldFull();
    // A URL is set only while a loupe press lasts; the lens keeps its present picture until the
    // new one arrives.
    if (m_sheetLoupeURL)
        loadSheetLoupeFull(*m_sheetLoupeURL);
    // The pane and the reference picture are refreshed only in the loupe.
    if (m_sheet.place().mode() != SheetPlace::Mode::loupe)
        return;
    LoupeView *pane = m_sheet.preview()->pane();
    // The centre is read before the pane is given anything new. A pane that is not zoomed, or has
    // no centre to tell, takes the plain refresh instead.
    const std::optional<QPointF> centre = pane->zoomed() ? pane->zoomCentreFraction() : std::nullopt;
    if (centre)
        m_zoomed.zoomIn(*centre, std::nullopt);
    else
        m_refresh.refreshLoupe();
    m_reference.refreshReference();
}

void SheetMagnifier::showEditsToggled()
{
    // The checkbox already carries the user's choice, so its state is passed on rather than turned
    // over.
    setShowEdits(m_sheet.preview()->side()->showEdits()->isChecked());
}

void SheetMagnifier::toggleShowEdits()
{
    // Turns over the stored setting, not the button's own state; setShowEdits then brings the
    // button and the checkbox in line.
    setShowEdits(!showEditsOn());
}

bool SheetMagnifier::showEditsOn()
{
    return Defaults::standard().boolValue(QStringLiteral("showLightroomEdits")).value_or(true);
}
