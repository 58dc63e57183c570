// The culling keyboard: the keys that rate, class and tag, move through the sheet and the
// stacks, zoom and drive the preview window, without any menu. A key goes through the
// stages in order and the first stage that uses it ends its way.
#include "Korvelo/MainWindow/CullKeys.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/Seams/Loupe/ClippingControl.h"
#include "Korvelo/MainWindow/Seams/Loupe/CropControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/InfoShowing.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoEditing.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Platform/Settings/Defaults.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <optional>

namespace {

// Ctrl, Alt and Meta keys belong to the menus; Shift is part of the character typed.
constexpr Qt::KeyboardModifiers menuModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool setting(const QString &key)
{
    return Defaults::standard().boolValue(key).value_or(false);
}

// Typing is never taken: a field with the keyboard focus gets its keys.
bool editsText(const QWidget *window)
{
    const QWidget *focus = window ? window->focusWidget() : nullptr;
    if (!focus)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(focus))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(focus))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focus))
        return !plain->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(focus))
        return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox *>(focus) != nullptr;
}

bool isLeftOrRight(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right;
}

// Ctrl with plus or minus, the zoom keys of every viewer: 1 to zoom in, -1 to zoom out.
// A plus comes as Ctrl+Shift+= on some layouts, as a key of its own on others and on the
// keypad, so Shift and the keypad don't matter, and = counts as the plus it shares a key with.
std::optional<int> zoomKeyStep(const QKeyEvent &event)
{
    if ((event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::ControlModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return 1;
    case Qt::Key_Minus: return -1;
    default: return std::nullopt;
    }
}

} // namespace

CullKeys::CullKeys(const Neighbours &neighbours)
    : m_sheet(neighbours.sheet)
    , m_cells(neighbours.cells)
    , m_stepping(neighbours.stepping)
    , m_zoom(neighbours.zoom)
    , m_crop(neighbours.crop)
    , m_reference(neighbours.reference)
    , m_clipping(neighbours.clipping)
    , m_info(neighbours.info)
    , m_editing(neighbours.editing)
    , m_alerts(neighbours.alerts)
    , m_dropSelection(neighbours.dropSelection)
    , m_pace(neighbours.pace)
    , m_status(neighbours.status)
{
}

bool CullKeys::handleKey(const QKeyEvent &event, const QWidget *window)
{
    // Z's own presses and releases say whether it is held, whichever window has them.
    if (event.key() == Qt::Key_Z && !event.isAutoRepeat())
        m_zHeld = true;
    if (!m_sheet.library() || editsText(window))
        return false;
    const bool inLoupe = m_sheet.place().mode() == SheetPlace::Mode::loupe
                         && (!window || (m_sheet.previewIfMade() && window == m_sheet.previewIfMade()));
    // In the loupe the zoom keys win over the menu's Ctrl++ and Ctrl+-, which tag and untag.
    if (inLoupe && loupeZoomKey(event))
        return true;
    if (event.modifiers() & menuModifiers)
        return false;
    if (inLoupe && (loupeCropAndZoomKey(event) || loupeKeyCodeKey(event) || loupeLetterKey(event)))
        return true;
    if (!inLoupe && gridKey(event, window))
        return true;
    return generalKey(event, inLoupe);
}

bool CullKeys::loupeZoomKey(const QKeyEvent &event)
{
    const std::optional<int> step = zoomKeyStep(event);
    if (!step)
        return false;
    m_zoom.zoomStep(*step, std::nullopt);
    return true;
}

bool CullKeys::loupeCropAndZoomKey(const QKeyEvent &event)
{
    if (m_crop.cropKey(event.key(), event.text()))
        return true;
    if (isLeftOrRight(event.key()) && m_zHeld) {
        m_zoom.cycleZoomTarget(event.key() == Qt::Key_Right ? 1 : -1);
        return true;
    }
    // Holding Z keeps one zoom; its repeats would toggle it back and forth.
    return event.key() == Qt::Key_Z && event.isAutoRepeat();
}

bool CullKeys::loupeKeyCodeKey(const QKeyEvent &event)
{
    // Until the preview's strip steps are in, the loupe steps through the visible positions.
    const int last = m_cells.numberOfItems() - 1;
    switch (event.key()) {
    case Qt::Key_Escape:
        if (m_sheet.preview()->isBare())
            m_sheet.preview()->setBare(false);
        else
            m_sheet.showGrid();
        return true;
    case Qt::Key_Home:
        m_stepping.step(-m_sheet.place().position());
        return true;
    case Qt::Key_End:
        m_stepping.step(last - m_sheet.place().position());
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_stepping.step(event.key() == Qt::Key_Right ? 1 : -1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int delta = event.key() == Qt::Key_Down ? 1 : -1;
        if (m_sheet.library()->isStacked())
            cycle(delta);
        else
            m_stepping.step(delta);
        return true;
    }
    case Qt::Key_Tab:
        if (m_sheet.preview()->layout() == PreviewLayout::Single)
            return false;
        m_reference.swapWithReference();
        return true;
    case Qt::Key_Space:
        if (!m_sheet.preview()->pane()->showsMedia())
            return false;
        m_sheet.preview()->pane()->togglePlayback();
        return true;
    default:
        return false;
    }
}

bool CullKeys::loupeLetterKey(const QKeyEvent &event)
{
    const QString letter = event.text().toLower();
    PreviewWindow *window = m_sheet.preview();
    if (letter == QStringLiteral("f")) {
        if (event.modifiers() & Qt::ShiftModifier)
            window->setBare(!window->isBare());
        else
            window->setPanelsShown(!window->panelsShown());
        return true;
    }
    if (letter == QStringLiteral("o")) {
        m_stepping.setPreviewLayout(PreviewLayout::Single);
        return true;
    }
    // As the toolbar's Select and Deselect: the shown photo joins the selection or leaves it.
    if (letter == QStringLiteral("w") || letter == QStringLiteral("d")) {
        if (letter == QStringLiteral("w"))
            m_stepping.previewSelect();
        else
            m_stepping.previewDeselect();
        return true;
    }
    if (letter == QStringLiteral("v") || letter == QStringLiteral("h")) {
        m_stepping.setPreviewLayout(letter == QStringLiteral("v") ? PreviewLayout::Portraits : PreviewLayout::Landscapes);
        return true;
    }
    if (letter == QStringLiteral("g") || letter == QStringLiteral("/")) {
        m_reference.copyToReference();
        return true;
    }
    if (letter == QStringLiteral("l")) {
        m_reference.toggleLockScrolling();
        return true;
    }
    if (letter == QStringLiteral("c")) {
        m_crop.turnCropTool(!window->pane()->cropTool());
        return true;
    }
    if (letter == QStringLiteral("p")) {
        m_crop.toggleCropPreview();
        return true;
    }
    if (letter == QStringLiteral("b")) {
        m_clipping.setClippingSegment(m_clipping.clippingSegment() == 0 ? 1 : 0);
        m_clipping.refreshClipping();
        return true;
    }
    return false;
}

bool CullKeys::gridKey(const QKeyEvent &event, const QWidget *window)
{
    if (isLeftOrRight(event.key())) {
        // Only while the grid has the keyboard: elsewhere in the window the arrows are the
        // other controls' own.
        if (!m_sheet.grid() || window != m_sheet.grid()->window() || !m_sheet.grid()->hasFocus())
            return false;
        stepSheetSelection(event.key() == Qt::Key_Right ? 1 : -1, event.modifiers() & Qt::ShiftModifier);
        return true;
    }
    if (event.key() == Qt::Key_Space && !setting(QStringLiteral("spaceTags"))) {
        openLoupeAtSelection();
        return true;
    }
    if (event.key() == Qt::Key_Z) {
        flipLoupeCursor();
        return true;
    }
    return false;
}

bool CullKeys::generalKey(const QKeyEvent &event, bool inLoupe)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QChar key = text.front();
    if (key == u'i' || key == u'I') {
        m_info.showInfo();
        return true;
    }
    if (key == u'e') {
        m_editing.editPhotos(std::nullopt, true);
        return true;
    }
    if (targets().isEmpty())
        return false;
    if (key == u't' || key == u'T' || key == u'.') {
        setTag(std::nullopt, true);
        return true;
    }
    if (event.key() == Qt::Key_Space) {
        if (!setting(QStringLiteral("spaceTags")) || (event.modifiers() & Qt::ShiftModifier))
            return false;
        setTag(std::nullopt, true);
        return true;
    }
    const bool zoomed = inLoupe && m_sheet.preview()->pane()->zoomed();
    if (key == u'+' || key == u'=' || key == u'-') {
        const int direction = key == u'-' ? -1 : 1;
        if (zoomed) {
            // The loupe's own zoom step, as its pane asks for one.
            if (LoupeView *pane = m_sheet.preview()->pane(); pane->onZoomStep)
                pane->onZoomStep(direction, std::nullopt);
        } else {
            setTag(direction > 0, true);
        }
        return true;
    }
    const bool classes = setting(QStringLiteral("singleKeyColorClass"));
    if (key.isDigit()) {
        const int digit = key.digitValue();
        if (classes && digit <= 8)
            setColorClass(digit, true);
        else if (!classes && digit <= 5)
            setRating(digit, true);
        else
            return false;
        return true;
    }
    if (key == u'z' || key == u'Z' || key == u'*') {
        if (!inLoupe)
            return false;
        if (zoomed && key != u'*')
            m_zoom.setZoomOutOnZUp(true);
        else
            toggleZoomByKey();
        return true;
    }
    return false;
}

void CullKeys::keyReleased(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Z || event.isAutoRepeat())
        return;
    m_zHeld = false;
    if (!m_zoom.zoomOutOnZUp())
        return;
    m_zoom.setZoomOutOnZUp(false);
    if (m_sheet.place().mode() == SheetPlace::Mode::loupe && m_sheet.preview()->pane()->zoomed())
        toggleZoomByKey();
}

void CullKeys::cropModifiersChanged(Qt::KeyboardModifiers modifiers)
{
    // Only the moment Shift is let go matters: a crop it had freed takes its shape again.
    if (m_sheet.place().mode() != SheetPlace::Mode::loupe || !m_sheet.previewIfMade() || (modifiers & Qt::ShiftModifier))
        return;
    LoupeView *pane = m_sheet.previewIfMade()->pane();
    if (!pane->cropTool() || !pane->shiftFreesCrop() || !pane->cropAspect())
        return;
    if (!pane->reapplyCropDrag(modifiers))
        m_crop.fitCropToShape();
}

void CullKeys::toggleZoomByKey()
{
    // The loupe's zoom toggle: out to the fitted picture, or in at the smart-zoom target.
    if (m_sheet.preview()->pane()->zoomed())
        m_stepping.leaveZoom();
    else
        m_zoom.zoomToTarget();
}

void CullKeys::openLoupeAtSelection()
{
    const QList<int> selected = m_sheet.grid() ? m_sheet.grid()->selectedItems() : QList<int>();
    const int position = selected.isEmpty() ? m_sheet.place().position() : *std::min_element(selected.cbegin(), selected.cend());
    if (position >= 0 && position < m_cells.numberOfItems())
        m_stepping.showLoupe(position);
}

void CullKeys::flipLoupeCursor()
{
    if (!m_sheet.grid())
        return;
    const bool on = !m_sheet.grid()->loupeCursor();
    m_sheet.grid()->setLoupeCursor(on);
    if (m_sheet.views().toolbar)
        m_sheet.views().toolbar->cursorMode()->setSelectedSegment(on ? 1 : 0);
}
