#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The gradient behind the contact sheet in the new look, with a soft shadow along its top
// edge. The grid paints it behind its cells without scrolling it; it has no state.
class SheetBackdrop
{
public:
    // The sheet colour: "sheet", deepened toward 0x131416 while the user keeps its standard
    // shade (only in the new look).
    static QColor sheetColor();

    void draw(QPainter &painter, const QRectF &bounds) const;
};
