#pragma once

#include "Korvelo/SheetChrome/FilterControl.h"

// The toolbar's colour-class filter: nine swatch slots, the classes 1 to 8 in their colours
// and last a checkerboard for photos without a class (0); a slot is dimmed while its class
// is hidden.
//
// Thread: main thread only.
class ClassFilterControl : public FilterControl
{
    Q_OBJECT

public:
    explicit ClassFilterControl(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {139, 20}; }
    // Slots 0 to 8, left to right, show the classes 1 ... 8, then 0.
    int cellCount() const override { return 9; }
    int cellValue(int cell) const override { return cell == 8 ? 0 : cell + 1; }
    QRectF cellRect(int cell) const override;
    QString itemName(int item) const override;

protected:
    QRectF hitRect(int cell) const override;
    void paintEvent(QPaintEvent *event) override;
};
