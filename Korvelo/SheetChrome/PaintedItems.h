#pragma once

#include <QAccessible>
#include <QRectF>
#include <QString>
#include <QStringList>

// What a hand-drawn chrome view tells screen readers about the items it paints (tabs,
// filter cells), which are no widgets of their own. PaintedItemsAccessible turns it into
// accessible children.
//
// Thread: main thread only.
class PaintedItems
{
public:
    virtual ~PaintedItems() = default;

    // The view's own role.
    virtual QAccessible::Role viewRole() const = 0;
    virtual int itemCount() const = 0;
    virtual QString itemName(int item) const = 0;
    // In the view's coordinates.
    virtual QRectF itemRect(int item) const = 0;
    virtual QAccessible::Role itemRole(int item) const = 0;
    virtual QAccessible::State itemState(int item) const = 0;
    // The first is the press, which does what a click on the item does.
    virtual QStringList itemActions(int item) const = 0;
    virtual void doItemAction(int item, const QString &action) = 0;
};
