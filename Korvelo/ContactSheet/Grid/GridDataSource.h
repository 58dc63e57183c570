#pragma once

#include <QPixmap>

struct PMCellView;

// What the contact sheet shows: the main window controller answers for the sheet's
// visible photos, numbered from 0 in their shown order.
//
// Thread: called on the main thread, while the grid paints or handles a click.
class GridDataSource
{
public:
    virtual ~GridDataSource() = default;

    virtual int numberOfItems() const = 0;
    // Sets every field of the photo's cell the data source owns, callbacks included; the
    // grid sets `selected`, `hovering`, `size` and `picture` itself.
    virtual void fillCell(int item, PMCellView &cell) = 0;
    // The photo's thumbnail from memory, or a null pixmap while it loads (asking for it is
    // the data source's business; it redraws the cell through GridView::reloadItems()).
    virtual QPixmap thumbnail(int item) = 0;
};
