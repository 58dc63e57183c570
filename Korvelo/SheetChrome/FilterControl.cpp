/*
 * Keeps the set of lit values behind a row of painted cells and changes it by click, drag or
 * accessibility action. A press decides whether the gesture lights or clears, and apply() then
 * brings each cell the pointer meets to that state. User changes end in report(), which calls the
 * owner; setVisible() on its own only updates the display and the accessible description.
 */
#include "Korvelo/SheetChrome/FilterControl.h"

#include "Korvelo/SheetChrome/PaintedItemsAccessible.h"

#include <QAccessibleActionInterface>
#include <QMouseEvent>

#include <algorithm>

FilterControl::FilterControl(const QSet<int> &every, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_every(every)
{
    PaintedItemsAccessible::install();
    setAccessibleName(name);
    setVisible(every);
}

std::optional<int> FilterControl::valueAt(QPointF point) const
{
    for (int cell = 0; cell < cellCount(); ++cell) {
        if (hitRect(cell).contains(point))
            return cellValue(cell);
    }
    return std::nullopt;
}

QAccessible::State FilterControl::itemState(int item) const
{
    QAccessible::State state;
    state.checkable = true;
    state.checked = m_visible.contains(cellValue(item));
    return state;
}

QStringList FilterControl::itemActions(int) const
{
    return {QAccessibleActionInterface::toggleAction()};
}

void FilterControl::doItemAction(int item, const QString &)
{
    const int value = cellValue(item);
    // Sets up a one-step gesture, since apply() does nothing without a direction, and ends it
    // afterwards so that later mouse moves have no effect.
    m_dragTo = !m_visible.contains(value);
    apply(value);
    m_dragTo.reset();
}

void FilterControl::setVisible(const QSet<int> &values)
{
    m_visible = values;
    // A QSet has no fixed order; sorting gives the same text for the same values.
    QList<int> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (int value : sorted)
        texts << QString::number(value);
    // Screen readers and the end-to-end tests read the lit values here.
    setAccessibleDescription(texts.join(QLatin1Char(' ')));
    update();
}

void FilterControl::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    const std::optional<int> value = valueAt(event->position());
    if (!value)
        return;
    if (event->modifiers() & Qt::AltModifier) {
        // Alt-click on 3 lights 3 alone; if it already is alone, everything lights up again. No
        // drag direction is set, so moving on changes nothing.
        setVisible(m_visible == QSet<int>{*value} ? m_every : QSet<int>{*value});
        report();
        return;
    }
    m_dragTo = !m_visible.contains(*value);
    apply(*value);
}

void FilterControl::mouseMoveEvent(QMouseEvent *event)
{
    if (const std::optional<int> value = valueAt(event->position()))
        apply(*value);
}

void FilterControl::mouseReleaseEvent(QMouseEvent *)
{
    m_dragTo.reset();
}

void FilterControl::apply(int value)
{
    // Cells already in the wanted state are skipped, so moving about within one cell reports a
    // single change.
    if (!m_dragTo || m_visible.contains(value) == *m_dragTo)
        return;
    QSet<int> values = m_visible;
    if (*m_dragTo)
        values.insert(value);
    else
        values.remove(value);
    setVisible(values);
    report();
}

void FilterControl::report()
{
    if (onChange)
        onChange(m_visible);
}
