/*
 * Stacks row views in a scrolling column and turns the mouse events they leave into selection and
 * signals. The column's events come through an event filter, which maps a y position to a row by
 * adding up heights. Selecting marks the row views with a property and repaints them, while the
 * column paints a band behind the selected row. New rows reset the selection and are laid out at
 * once; a resize of the column lays them out again.
 */
#include "Korvelo/Navigator/RowList.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The column paints the plain rows' selection behind them; hand-drawn rows paint their own.
class Column : public QWidget
{
public:
    explicit Column(RowList *list)
        : m_list(list)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int selected = m_list->selectedRow();
        if (selected < 0)
            return;
        QPainter painter(this);
        painter.fillRect(m_list->rowRect(selected), QColor(255, 255, 255, 30));
    }

private:
    RowList *m_list;
};

// Assistive tools see the column as a list and each row view, whatever its class, as one
// of its items.
QAccessibleInterface *rowAccess(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // Column declares no Q_OBJECT, so qobject_cast could not tell it from another QWidget.
    if (dynamic_cast<Column *>(widget))
        return new QAccessibleWidget(widget, QAccessible::List);
    if (widget->parentWidget() && dynamic_cast<Column *>(widget->parentWidget()))
        return new QAccessibleWidget(widget, QAccessible::ListItem);
    // A null result leaves the object to the other accessibility factories.
    return nullptr;
}

} // namespace

RowList::RowList(const QString &name, QWidget *parent)
    : QScrollArea(parent)
    , m_column(new Column(this))
{
    // The static local installs the factory once for the process, however many lists are made.
    static const bool installed = [] {
        QAccessible::installFactory(rowAccess);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(name);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    m_column->setAutoFillBackground(false);
    m_column->setAccessibleName(name);
    m_column->installEventFilter(this);
    setWidget(m_column);
}

void RowList::setRows(const QList<Row> &rows)
{
    // Later: the click that led here may still be on its way out of an old row's button.
    for (const Row &old : m_rows) {
        old.view->hide();
        old.view->deleteLater();
    }
    m_rows = rows;
    m_selected = -1;
    int total = 0;
    for (const Row &row : m_rows) {
        row.view->setParent(m_column);
        row.view->show();
        total += row.height;
    }
    // The column is widget-resizable, so it fills the viewport and scrolls only when this minimum
    // is taller.
    m_column->setMinimumHeight(total);
    // Needed even without a resize: new rows with the same total height may leave the column's
    // size unchanged.
    layOutRows();
    m_column->update();
}

QWidget *RowList::rowView(int row) const
{
    return row >= 0 && row < count() ? m_rows[row].view : nullptr;
}

void RowList::selectRow(int row)
{
    // An index out of range clears the selection. No signal is emitted here; clicked comes only
    // from a mouse press.
    m_selected = row >= 0 && row < count() ? row : -1;
    for (int at = 0; at < count(); ++at) {
        m_rows[at].view->setProperty("rowSelected", at == m_selected);
        m_rows[at].view->update();
    }
    m_column->update();
}

int RowList::rowAt(int y) const
{
    for (int at = 0; at < count(); ++at)
        if (rowRect(at).contains(0, y))
            return at;
    return -1;
}

QRect RowList::rowRect(int row) const
{
    int top = 0;
    for (int at = 0; at < row; ++at)
        top += m_rows[at].height;
    // The row must exist, as it is not checked. With heights 40, 40 and 60, row 2 starts at 80,
    // and rowAt(95) finds it.
    return QRect(0, top, m_column->width(), m_rows[row].height);
}

// Clicks the rows leave (outside their buttons, boxes and pills) reach the column.
bool RowList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_column)
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        layOutRows();
        break;
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        // Other buttons go on to the default handling; a menu is asked for by the separate
        // ContextMenu event.
        if (press->button() != Qt::LeftButton)
            break;
        const int row = rowAt(press->position().toPoint().y());
        if (row >= 0) {
            // Selected before the signal, so a handler already sees the new selectedRow. A press
            // below the last row is taken but keeps the selection.
            selectRow(row);
            emit clicked(row);
        }
        return true;
    }
    case QEvent::MouseButtonDblClick:
        emit doubleClicked(rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y()));
        return true;
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        emit menuRequested(rowAt(menu->pos().y()), menu->globalPos());
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void RowList::layOutRows()
{
    int top = 0;
    for (const Row &row : m_rows) {
        // Stacks the rows by the same sums as rowRect; the two must agree, or clicks and the
        // selection band would miss the views.
        row.view->setGeometry(0, top, m_column->width(), row.height);
        top += row.height;
    }
}
