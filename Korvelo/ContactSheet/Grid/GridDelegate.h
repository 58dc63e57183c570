#pragma once

#include <QList>
#include <QSet>

class QMimeData;

// Told of the contact sheet's selection changes and asked before photos are dragged out.
//
// Thread: called on the main thread from the grid's event handlers.
class GridDelegate
{
public:
    virtual ~GridDelegate() = default;

    // Items that became selected or unselected by the user's clicks, rubber band or keys
    // (never by GridView::setSelection()).
    virtual void didSelectItems(const QSet<int> &items) { Q_UNUSED(items); }
    virtual void didDeselectItems(const QSet<int> &items) { Q_UNUSED(items); }
    // Whether the selected `items` (in order) may be dragged as files.
    virtual bool canDragItems(const QList<int> &items) { Q_UNUSED(items); return false; }
    // The data the drag of `items` carries, made once canDragItems() allowed it; the grid
    // takes it. None ends the drag before it starts.
    virtual QMimeData *dragData(const QList<int> &items) { Q_UNUSED(items); return nullptr; }
    // Whether photos dragged within this grid may be dropped back into it (to change their
    // order). Only drags that began in this grid are offered.
    virtual bool canDrop(const QMimeData *data) { Q_UNUSED(data); return false; }
    // Photos dragged from this grid were dropped before the item at `position` (the count
    // for the end); the answer says whether they were taken. Only drags that began in this
    // grid are offered: other drops go on to the grid's parent.
    virtual bool acceptDrop(const QMimeData *data, int position)
    {
        Q_UNUSED(data);
        Q_UNUSED(position);
        return false;
    }
};
