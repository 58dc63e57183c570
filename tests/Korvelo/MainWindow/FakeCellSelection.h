#pragma once

#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"

#include <QString>

// The grid's selection for the tests of a role on its own: the photos the test sets, no
// stacks showing, and a new selection only noted.
class FakeCellSelection : public CellSelection
{
public:
    QList<int> selected;

    QList<int> actionPhotos() const override { return selected; }
    bool isStacked() const override { return false; }
    QList<int> selectedPhotos() const override { return selected; }
    void selectCells(const QSet<int> &) override { note("selectCells"); }

    // Takes each call noted, as the words the tests expect.
    virtual void note(const QString &call) = 0;
};
