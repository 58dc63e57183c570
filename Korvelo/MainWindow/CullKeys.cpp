// The culling keyboard: the keys that rate, class and tag, move through the sheet and the
// stacks, zoom and drive the preview window, without any menu. A key goes through the
// stages in order and the first stage that uses it ends its way.
#include "Korvelo/MainWindow/CullKeys.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/CropTool.h"
#include "Korvelo/MainWindow/LoupeClipping.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Platform/Defaults.h"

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

CullKeys::CullKeys(MainController &main)
    : m_main(main)
{
}

bool CullKeys::handleKey(const QKeyEvent &event, const QWidget *window)
{
    // Z's own presses and releases say whether it is held, whichever window has them.
    if (event.key() == Qt::Key_Z && !event.isAutoRepeat())
        m_zHeld = true;
    if (!m_main.library() || editsText(window))
        return false;
    const bool inLoupe = m_main.place().mode() == MainController::Mode::loupe
                         && (!window || (m_main.previewIfMade() && window == m_main.previewIfMade()));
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
    m_main.loupeTools().zoomStep(*step, std::nullopt);
    return true;
}

bool CullKeys::loupeCropAndZoomKey(const QKeyEvent &event)
{
    if (m_main.cropTool().cropKey(event.key(), event.text()))
        return true;
    if (isLeftOrRight(event.key()) && m_zHeld) {
        m_main.loupeTools().cycleZoomTarget(event.key() == Qt::Key_Right ? 1 : -1);
        return true;
    }
    // Holding Z keeps one zoom; its repeats would toggle it back and forth.
    return event.key() == Qt::Key_Z && event.isAutoRepeat();
}

bool CullKeys::loupeKeyCodeKey(const QKeyEvent &event)
{
    // Until the preview's strip steps are in, the loupe steps through the visible positions.
    const int last = m_main.sheetDataSource().numberOfItems() - 1;
    switch (event.key()) {
    case Qt::Key_Escape:
        if (m_main.preview()->isBare())
            m_main.preview()->setBare(false);
        else
            m_main.showGrid();
        return true;
    case Qt::Key_Home:
        m_main.previewWiring().step(-m_main.place().position());
        return true;
    case Qt::Key_End:
        m_main.previewWiring().step(last - m_main.place().position());
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_main.previewWiring().step(event.key() == Qt::Key_Right ? 1 : -1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int delta = event.key() == Qt::Key_Down ? 1 : -1;
        if (m_main.library()->isStacked())
            cycle(delta);
        else
            m_main.previewWiring().step(delta);
        return true;
    }
    case Qt::Key_Tab:
        if (m_main.preview()->layout() == PreviewLayout::Single)
            return false;
        m_main.reference().swapWithReference();
        return true;
    case Qt::Key_Space:
        if (!m_main.preview()->pane()->showsMedia())
            return false;
        m_main.preview()->pane()->togglePlayback();
        return true;
    default:
        return false;
    }
}

bool CullKeys::loupeLetterKey(const QKeyEvent &event)
{
    const QString letter = event.text().toLower();
    PreviewWindow *window = m_main.preview();
    if (letter == QStringLiteral("f")) {
        if (event.modifiers() & Qt::ShiftModifier)
            window->setBare(!window->isBare());
        else
            window->setPanelsShown(!window->panelsShown());
        return true;
    }
    if (letter == QStringLiteral("o")) {
        window->setLayout(PreviewLayout::Single);
        return true;
    }
    // As the toolbar's Select and Deselect: the shown photo joins the selection or leaves it.
    if (letter == QStringLiteral("w") || letter == QStringLiteral("d")) {
        if (letter == QStringLiteral("w"))
            m_main.previewWiring().previewSelect();
        else
            m_main.previewWiring().previewDeselect();
        return true;
    }
    if (letter == QStringLiteral("v") || letter == QStringLiteral("h")) {
        m_main.previewWiring().setPreviewLayout(letter == QStringLiteral("v") ? PreviewLayout::Portraits : PreviewLayout::Landscapes);
        return true;
    }
    if (letter == QStringLiteral("g") || letter == QStringLiteral("/")) {
        m_main.reference().copyToReference();
        return true;
    }
    if (letter == QStringLiteral("l")) {
        m_main.reference().toggleLockScrolling();
        return true;
    }
    if (letter == QStringLiteral("c")) {
        m_main.cropTool().turnCropTool(!window->pane()->cropTool());
        return true;
    }
    if (letter == QStringLiteral("p")) {
        m_main.cropTool().toggleCropPreview();
        return true;
    }
    if (letter == QStringLiteral("b")) {
        m_main.loupeClipping().setClippingSegment(m_main.loupeClipping().clippingSegment() == 0 ? 1 : 0);
        m_main.loupeClipping().refreshClipping();
        return true;
    }
    return false;
}

bool CullKeys::gridKey(const QKeyEvent &event, const QWidget *window)
{
    if (isLeftOrRight(event.key())) {
        // Only while the grid has the keyboard: elsewhere in the window the arrows are the
        // other controls' own.
        if (!m_main.grid() || window != m_main.grid()->window() || !m_main.grid()->hasFocus())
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
        m_main.metadataPanels().showInfo();
        return true;
    }
    if (key == u'e') {
        m_main.sheetOutput().editPhotos(std::nullopt, true);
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
    const bool zoomed = inLoupe && m_main.preview()->pane()->zoomed();
    if (key == u'+' || key == u'=' || key == u'-') {
        const int direction = key == u'-' ? -1 : 1;
        if (zoomed) {
            // The loupe's own zoom step, as its pane asks for one.
            if (LoupeView *pane = m_main.preview()->pane(); pane->onZoomStep)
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
            m_main.loupeTools().zoomOutOnZUp = true;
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
    if (!m_main.loupeTools().zoomOutOnZUp)
        return;
    m_main.loupeTools().zoomOutOnZUp = false;
    if (m_main.place().mode() == MainController::Mode::loupe && m_main.preview()->pane()->zoomed())
        toggleZoomByKey();
}

void CullKeys::cropModifiersChanged(Qt::KeyboardModifiers modifiers)
{
    // Only the moment Shift is let go matters: a crop it had freed takes its shape again.
    if (m_main.place().mode() != MainController::Mode::loupe || !m_main.previewIfMade() || (modifiers & Qt::ShiftModifier))
        return;
    LoupeView *pane = m_main.previewIfMade()->pane();
    if (!pane->cropTool() || !pane->shiftFreesCrop() || !pane->cropAspect())
        return;
    if (!pane->reapplyCropDrag(modifiers))
        m_main.cropTool().fitCropToShape();
}

void CullKeys::toggleZoomByKey()
{
    // The loupe's zoom toggle: out to the fitted picture, or in at the smart-zoom target.
    if (m_main.preview()->pane()->zoomed())
        m_main.previewWiring().leaveZoom();
    else
        m_main.loupeTools().zoomToTarget();
}

void CullKeys::openLoupeAtSelection()
{
    const QList<int> selected = m_main.grid() ? m_main.grid()->selectedItems() : QList<int>();
    const int position = selected.isEmpty() ? m_main.place().position() : *std::min_element(selected.cbegin(), selected.cend());
    if (position >= 0 && position < m_main.sheetDataSource().numberOfItems())
        m_main.previewWiring().showLoupe(position);
}

void CullKeys::flipLoupeCursor()
{
    if (!m_main.grid())
        return;
    const bool on = !m_main.grid()->loupeCursor();
    m_main.grid()->setLoupeCursor(on);
    if (m_main.views().toolbar)
        m_main.views().toolbar->cursorMode()->setSelectedSegment(on ? 1 : 0);
}
