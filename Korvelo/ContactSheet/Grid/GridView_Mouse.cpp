// The grid's clicks. What the culling rules leave open follows the common conventions of
// Linux file managers:
// - a click on a photo selects it alone, unless it was already selected: then the
//   selection stays, so that it can be dragged, and narrows to the photo on release when
//   the mouse did not move;
// - Ctrl-click (with or without Shift) adds the photo to the selection or takes it out;
// - Shift-click adds the range from the anchor (see extendRange()); with nothing selected
//   it selects the photo;
// - a press on empty space clears the selection (kept with Ctrl or Shift) and drags a
//   rubber band that adds every cell it touches;
// - dragging a selected photo drags the selected photos' files, when the delegate allows;
// - the up and down arrow keys move the current photo and select it alone, Shift extends
//   the selection from the anchor to it; left and right step on from the selection's ends
//   as culling wants (stepSelection()), the controller's keys and the grid's alike.
#include "Korvelo/ContactSheet/Grid/GridView.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Grid/GridDelegate.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

namespace {

// A release this close to its press counts as a click that did not move.
constexpr double stillDistance = 4;

Qt::KeyboardModifiers selectionModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
}

} // namespace

void GridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        press(event, 1);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        press(event, 2);
}

void GridView::press(QMouseEvent *event, int clickCount)
{
    setFocus(Qt::MouseFocusReason);
    m_itemPress.reset();
    const QPointF point = toContent(event->position());
    const std::optional<int> hit = m_layout.itemAt(point);
    if (hit && pressCell(*hit, point, event->modifiers()))
        return;
    if (hit && m_loupeCursor && clickCount == 1 && beginLoupe(*hit, point, event->globalPosition()))
        return;

    const Qt::KeyboardModifiers modifiers = selectionModifiers(event->modifiers());
    if (hit && modifiers == Qt::ShiftModifier && clickCount == 1 && extendRange(*hit))
        return;
    const bool wasSelected = hit && m_selection.contains(*hit);
    platformPress(hit, modifiers, event->position().toPoint(), wasSelected, clickCount);
    if (hit && modifiers != Qt::ShiftModifier)
        m_anchor = hit;
    if (hit && clickCount == 2 && m_lastClicked == hit && onDoubleClick)
        onDoubleClick(*hit);
    m_lastClicked = hit;
}

bool GridView::pressCell(int item, QPointF contentPoint, Qt::KeyboardModifiers modifiers)
{
    const PMCellView pressed = cell(item);
    const QPointF local = contentPoint - m_layout.cellRect(item).topLeft();
    if (const std::optional<PMCellView::HoverButton> button = pressed.hoverButtonAt(local)) {
        m_buttonPress = ButtonPress{item, *button};
        return true;
    }
    const bool option = modifiers & Qt::AltModifier;
    switch (pressed.press(local, option)) {
    case PMCellView::Press::PassOn:
        return false;
    case PMCellView::Press::Handled:
        return true;
    case PMCellView::Press::ClassMenu: {
        QMenu *menu = pressed.classMenu(option, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QPointF at = pressed.classMenuPoint(local) + m_layout.cellRect(item).topLeft();
        menu->popup(viewport()->mapToGlobal((at - QPointF(0, verticalScrollBar()->value())).toPoint()));
        return true;
    }
    }
    return false;
}

bool GridView::beginLoupe(int item, QPointF contentPoint, QPointF globalPoint)
{
    const std::optional<QPointF> fraction = cell(item).imageFraction(contentPoint - m_layout.cellRect(item).topLeft());
    if (!fraction)
        return false;
    if (onLoupeBegin)
        onLoupeBegin(item, *fraction);
    m_loupe = LoupePress{globalPoint};
    // Keys pressed while the magnifier is held go to it, wherever the focus was.
    grabKeyboard();
    return true;
}

void GridView::endLoupe()
{
    if (!m_loupe)
        return;
    m_loupe.reset();
    releaseKeyboard();
    if (onLoupeEnd)
        onLoupeEnd();
}

std::optional<int> GridView::rangeAnchor(int item) const
{
    if (m_anchor && m_selection.contains(*m_anchor))
        return m_anchor;
    std::optional<int> nearest;
    for (int selected : m_selection) {
        if (!nearest || std::abs(selected - item) < std::abs(*nearest - item))
            nearest = selected;
    }
    return nearest;
}

// A Shift-click adds every item between the anchor and the clicked one and deselects
// nothing; the delegate hears of the items that were not selected before. Anchor and last
// click stay, so that further Shift-clicks measure from the same end.
bool GridView::extendRange(int item)
{
    const std::optional<int> anchor = rangeAnchor(item);
    if (!anchor)
        return false;
    QSet<int> added;
    for (int i = std::min(item, *anchor); i <= std::max(item, *anchor); ++i) {
        if (!m_selection.contains(i))
            added.insert(i);
    }
    if (added.isEmpty())
        return true;
    m_selection += added;
    updateItems(added);
    if (m_delegate)
        m_delegate->didSelectItems(added);
    return true;
}

void GridView::platformPress(std::optional<int> hit, Qt::KeyboardModifiers modifiers, QPoint at, bool wasSelected,
                             int clickCount)
{
    if (!hit) {
        QSet<int> base = modifiers ? m_selection : QSet<int>();
        changeSelection(base);
        m_band = Band{toContent(at), base, QRectF(), at};
        return;
    }
    m_current = hit;
    if (modifiers & Qt::ControlModifier) {
        QSet<int> toggled = m_selection;
        if (!toggled.remove(*hit))
            toggled.insert(*hit);
        changeSelection(toggled);
    } else if (modifiers == Qt::ShiftModifier) {
        changeSelection(m_selection + QSet<int>{*hit});
    } else if (!wasSelected) {
        changeSelection({*hit});
    }
    if (m_selection.contains(*hit) && clickCount == 1)
        m_itemPress = ItemPress{*hit, at, !modifiers && wasSelected};
}

void GridView::changeSelection(const QSet<int> &selection)
{
    const QSet<int> removed = m_selection - selection;
    const QSet<int> added = selection - m_selection;
    if (removed.isEmpty() && added.isEmpty())
        return;
    m_selection = selection;
    updateItems(removed + added);
    if (!m_delegate)
        return;
    if (!removed.isEmpty())
        m_delegate->didDeselectItems(removed);
    if (!added.isEmpty())
        m_delegate->didSelectItems(added);
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_loupe) {
        const QPointF now = event->globalPosition();
        const QPointF movement(now.x() - m_loupe->last.x(), m_loupe->last.y() - now.y());
        m_loupe->last = now;
        if (onLoupeDrag)
            onLoupeDrag(movement);
        return;
    }
    if (m_band) {
        moveBand(event->position());
        return;
    }
    if (m_itemPress && (event->buttons() & Qt::LeftButton)) {
        if ((event->position().toPoint() - m_itemPress->at).manhattanLength() >= QApplication::startDragDistance())
            startDrag();
        return;
    }
    if (!event->buttons())
        setHoverItem(m_layout.itemAt(toContent(event->position())));
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_loupe) {
        endLoupe();
        return;
    }
    if (m_buttonPress) {
        const ButtonPress pressed = *m_buttonPress;
        m_buttonPress.reset();
        const QPointF point = toContent(event->position());
        const PMCellView released = cell(pressed.item);
        if (m_layout.itemAt(point) == pressed.item
            && released.hoverButtonAt(point - m_layout.cellRect(pressed.item).topLeft()) == pressed.button)
            released.trigger(pressed.button);
        return;
    }
    if (m_band) {
        m_band.reset();
        m_bandScroll->stop();
        viewport()->update();
        return;
    }
    if (!m_itemPress)
        return;
    const ItemPress pressed = *m_itemPress;
    m_itemPress.reset();
    const QPointF moved = event->position() - QPointF(pressed.at);
    if (pressed.mayCollapse && m_selection.size() > 1 && m_selection.contains(pressed.item)
        && std::hypot(moved.x(), moved.y()) < stillDistance)
        collapse(pressed.item);
}

// The delegate hears of the clicked photo too, though it stays selected: it is the photo
// the click chose.
void GridView::collapse(int item)
{
    const QSet<int> others = m_selection - QSet<int>{item};
    m_selection = {item};
    updateItems(others);
    if (!m_delegate)
        return;
    m_delegate->didDeselectItems(others);
    m_delegate->didSelectItems({item});
}

void GridView::moveBand(QPointF viewportPoint)
{
    const QPointF now = toContent(viewportPoint);
    m_band->mouse = viewportPoint;
    const bool outside = viewportPoint.y() < 0 || viewportPoint.y() > viewport()->height();
    if (outside && !m_bandScroll->isActive())
        m_bandScroll->start();
    const QRectF before = m_band->rect;
    m_band->rect = QRectF(m_band->origin, now).normalized();
    QSet<int> selection = m_band->base;
    for (int item : m_layout.itemsIn(m_band->rect))
        selection.insert(item);
    changeSelection(selection);
    const double top = verticalScrollBar()->value();
    viewport()->update(before.united(m_band->rect).translated(0, -top).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void GridView::scrollBand()
{
    if (!m_band) {
        m_bandScroll->stop();
        return;
    }
    const double y = m_band->mouse.y();
    const double overshoot = y < 0 ? y : std::max(0.0, y - viewport()->height());
    if (overshoot == 0) {
        m_bandScroll->stop();
        return;
    }
    // Faster the further the mouse is past the edge, as file managers do.
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + int(std::clamp(overshoot, -60.0, 60.0)));
    moveBand(m_band->mouse);
}

void GridView::startDrag()
{
    m_itemPress.reset();
    const QList<int> items = selectedItems();
    if (!m_delegate || !m_delegate->canDragItems(items))
        return;
    QMimeData *data = m_delegate->dragData(items);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Only a copy is offered: another program receiving the files must never take them
    // away from the sheet. The program's own drop targets know its drags by their data and
    // move within a volume themselves.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void GridView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!onContextMenu)
        return;
    QMenu *menu = onContextMenu(m_layout.itemAt(toContent(event->pos())));
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    if (m_loupe) {
        if (onLoupeKey)
            onLoupeKey(event);
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: stepSelection(-1, extend); break;
    case Qt::Key_Right: stepSelection(1, extend); break;
    case Qt::Key_Up: step(-m_layout.columns(), extend); break;
    case Qt::Key_Down: step(m_layout.columns(), extend); break;
    // As in a file manager's list: the sheet's top or end comes into view, the selection stays.
    case Qt::Key_Home: verticalScrollBar()->setValue(verticalScrollBar()->minimum()); break;
    case Qt::Key_End: verticalScrollBar()->setValue(verticalScrollBar()->maximum()); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
}

void GridView::stepSelection(int delta, bool extend)
{
    if (m_layout.count == 0)
        return;
    const QList<int> selected = selectedItems();
    const int base = delta <= 0 ? (selected.isEmpty() ? m_layout.count : selected.first())
                                : (selected.isEmpty() ? -1 : selected.last());
    const int target = base + delta;
    if (target < 0 || target >= m_layout.count) {
        Beep::sound();
        return;
    }
    m_current = target;
    if (!extend)
        m_anchor = target;
    changeSelection(extend ? m_selection + QSet<int>{target} : QSet<int>{target});
    scrollToItem(target);
}

void GridView::step(int delta, bool extend)
{
    if (m_layout.count == 0)
        return;
    std::optional<int> from = m_current && m_selection.contains(*m_current) ? m_current : std::nullopt;
    if (!from && !m_selection.isEmpty())
        from = *std::min_element(m_selection.begin(), m_selection.end());
    const int to = from ? std::clamp(*from + delta, 0, m_layout.count - 1) : 0;
    m_current = to;
    if (extend && m_anchor) {
        QSet<int> range;
        for (int i = std::min(to, *m_anchor); i <= std::max(to, *m_anchor); ++i)
            range.insert(i);
        changeSelection(range);
    } else {
        changeSelection({to});
        m_anchor = to;
    }
    scrollToItem(to);
}

// Drops: only photos dragged out of this grid are taken here (to change their order); files
// from elsewhere are left to the grid's parent, which copies them in.
void GridView::dragEnterEvent(QDragEnterEvent *event)
{
    if (takesDrop(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takesDrop(event)) {
        showDropPosition(std::nullopt);
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    showDropPosition(m_layout.insertionIndex(toContent(event->position())));
}

bool GridView::takesDrop(const QDropEvent *event) const
{
    return event->source() == this && m_delegate && m_delegate->canDrop(event->mimeData());
}

void GridView::dragLeaveEvent(QDragLeaveEvent *)
{
    showDropPosition(std::nullopt);
}

void GridView::dropEvent(QDropEvent *event)
{
    showDropPosition(std::nullopt);
    if (!takesDrop(event)) {
        event->ignore();
        return;
    }
    if (m_delegate->acceptDrop(event->mimeData(), m_layout.insertionIndex(toContent(event->position()))))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridView::showDropPosition(std::optional<int> position)
{
    if (position == m_dropPosition)
        return;
    if (m_dropPosition)
        viewport()->update(dropMarker(*m_dropPosition));
    m_dropPosition = position;
    if (m_dropPosition)
        viewport()->update(dropMarker(*m_dropPosition));
}

// A bar in the gap before the position's cell (after the last cell for the end).
QRect GridView::dropMarker(int position) const
{
    const bool atEnd = position >= m_layout.count;
    const QRectF cell = m_layout.cellRect(atEnd ? std::max(0, m_layout.count - 1) : position);
    const double x = atEnd ? cell.right() + m_layout.gap / 2 : cell.left() - m_layout.gap / 2;
    return QRectF(x - 1.5, cell.top(), 3, cell.height()).translated(0, -verticalScrollBar()->value()).toAlignedRect();
}
