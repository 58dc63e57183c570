#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CellSelection;
class CullSheet;
class DraggedPhotos;
class QMimeData;
class SheetRegrouping;

// Photos dragged out of the contact sheet: what a drag carries (the photo files for other
// programs, their paths under the program's own type for its own drop targets), reading a
// drag back, and dropping the photos back into the sheet to change its manual order.
//
// Threads: main thread only.
class PhotoDrag
{
public:
    // The program's own drag type: its application id and ".photo-paths"; one path a line.
    static QString type();
    // The paths a drag carries under type(); a drag from elsewhere carries none.
    static QStringList paths(const QMimeData *data);

    // What the drags reach, each through the part of its owner they need.
    struct Neighbours
    {
        CullSheet &sheet;
        DraggedPhotos &dragged;
        SheetRegrouping &regrouping;
        CellSelection &selection;
    };
    explicit PhotoDrag(const Neighbours &neighbours);

    // Cells can be dragged while a sheet shows and the magnifier cursor is off.
    bool canDrag(const QList<int> &cells) const;
    // The drag of `cells`: the shown photo of each, once the sheet's queued metadata
    // writes have reached its files, so a receiver copies the latest.
    QMimeData *dragData(const QList<int> &cells) const;
    // A drop back into the sheet rearranges it: only a sheet in its manual order, and
    // only with photos of this sheet.
    bool canRearrange(const QMimeData *data) const;
    // The cells holding a dragged photo move whole (a stack with its members) before the
    // cell at `position`, and stay selected.
    bool rearrange(const QMimeData *data, int position);

private:
    CullSheet &m_sheet;
    DraggedPhotos &m_dragged;
    SheetRegrouping &m_regrouping;
    CellSelection &m_selection;
};
