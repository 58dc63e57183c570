#pragma once

#include <QList>
#include <QSet>

// The grid's selection as the commands that choose photos for the user see it.
class CellSelection
{
public:
    virtual ~CellSelection() = default;

    // The photo indices a sheet action applies to: the shown photo of each selected cell
    // while stacks show, else every member.
    virtual QList<int> actionPhotos() const = 0;
    // Whether the cells show stacks: a stacked sheet not narrowed by its filter, or stacked
    // while filtering too.
    virtual bool isStacked() const = 0;
    // The photo indices of every member of the selected cells.
    virtual QList<int> selectedPhotos() const = 0;
    // Makes `cells` the grid's selection; the status line follows.
    virtual void selectCells(const QSet<int> &cells) = 0;
};
