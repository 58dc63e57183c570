/*
 * Presents a widget that is also PaintedItems as an accessible parent with one child per painted
 * item. The installed factory wraps such a widget in a view interface, which makes item interfaces
 * on demand and keeps their ids by index. An item interface holds just the widget and its index
 * and asks the view for everything else at each query. An index is therefore a position, not an
 * identity: when the view's items shift, an existing child describes whatever now stands there.
 */
#include "Korvelo/SheetChrome/PaintedItemsAccessible.h"

#include "Korvelo/SheetChrome/PaintedItems.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

// PaintedItems is not a base of QWidget, so it takes a run-time cast across the two; the result is
// null for a widget that paints no items.
PaintedItems *itemsOf(QWidget *widget)
{
    return dynamic_cast<PaintedItems *>(widget);
}

class ViewInterface : public QAccessibleWidget
{
public:
    explicit ViewInterface(QWidget *view, QAccessible::Role role)
        : QAccessibleWidget(view, role)
    {
    }
    ~ViewInterface() override
    {
        // Registered interfaces stay in Qt's cache until deleted by id, and the items have no
        // QObject whose end would remove them.
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessibleInterface *item(int index) const;

    int childCount() const override { return itemsOf(widget())->itemCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return index >= 0 && index < childCount() ? item(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Accessibility asks in screen coordinates, while itemRect answers in the view's.
        const QPoint point = widget()->mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < childCount(); ++index) {
            if (itemsOf(widget())->itemRect(index).contains(point))
                return item(index);
        }
        return nullptr;
    }

private:
    // Mutable because const queries fill it. Entries outlive a drop in the item count and serve
    // again when it grows back.
    mutable QHash<int, QAccessible::Id> m_items;
};

class ItemInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ItemInterface(QWidget *view, int index)
        : m_view(view)
        , m_index(index)
    {
    }

    int index() const { return m_index; }

    // With three items, a child kept for index 3 is invalid until a fourth item appears.
    bool isValid() const override { return m_view && m_index < items()->itemCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text text) const override
    {
        return text == QAccessible::Name ? items()->itemName(m_index) : QString();
    }
    QRect rect() const override
    {
        const QRect local = items()->itemRect(m_index).toAlignedRect();
        return QRect(m_view->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return items()->itemRole(m_index); }
    QAccessible::State state() const override
    {
        QAccessible::State state = items()->itemState(m_index);
        // The widget's enabled state replaces whatever the view put in this bit.
        state.disabled = !m_view->isEnabled();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return items()->itemActions(m_index); }
    void doAction(const QString &name) override
    {
        // Validity is tested first because the later tests go through the view. An action the item
        // does not list at this moment is dropped.
        if (isValid() && m_view->isEnabled() && actionNames().contains(name))
            items()->doItemAction(m_index, name);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    PaintedItems *items() const { return itemsOf(m_view); }

    QPointer<QWidget> m_view;
    int m_index;
};

QAccessibleInterface *ViewInterface::item(int index) const
{
    // An index not seen before gets a zero id, which stands for "not registered yet".
    QAccessible::Id &id = m_items[index];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new ItemInterface(widget(), index));
    return QAccessible::accessibleInterface(id);
}

int ViewInterface::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *item = dynamic_cast<const ItemInterface *>(child);
    // The parent test turns away an item that belongs to another view, whose index would mean
    // nothing here.
    return item && item->parent() == this ? item->index() : -1;
}

// The class name is ignored: what counts is whether the widget is PaintedItems.
QAccessibleInterface *paintedViewInterface(const QString &, QObject *object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    PaintedItems *items = itemsOf(widget);
    return items ? new ViewInterface(widget, items->viewRole()) : nullptr;
}

} // namespace

namespace PaintedItemsAccessible {

void install()
{
    // Views call install() each time one is made; the static lets only the first call add the
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(paintedViewInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace PaintedItemsAccessible
