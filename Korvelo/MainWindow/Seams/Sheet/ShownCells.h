#pragma once

#include <QList>

// The cells of the shown sheet: how many show, and the photos the selected ones show.
class ShownCells
{
public:
    virtual ~ShownCells() = default;

    virtual int numberOfItems() const = 0;
    // The shown photo of each selected cell, in cell order, by index into the sheet's photos.
    virtual QList<int> shownPhotosOfSelection() const = 0;
};
