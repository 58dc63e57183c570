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
    // The thumbnail already scaled smoothly to `pixels` device pixels (at `ratio`), when the
    // data source holds such a copy (the image pipeline can make one on its worker as it
    // loads the thumbnail); null otherwise, and the grid fits the thumbnail itself. A cell
    // never shown before then needs no stand-in drawn from the full thumbnail, which is what
    // makes a jump across the sheet slow.
    virtual QPixmap fittedThumbnail(int item, QSize pixels, qreal ratio)
    {
        Q_UNUSED(item)
        Q_UNUSED(pixels)
        Q_UNUSED(ratio)
        return {};
    }
};
