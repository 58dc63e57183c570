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
    // The class shown in slot `slot` (0 to 8, left to right): 1 ... 8, then 0.
    static int classInSlot(int slot) { return slot == 8 ? 0 : slot + 1; }
    // The drawn rectangle of a slot.
    QRectF slotRect(int slot) const;
    std::optional<int> valueAt(QPointF point) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
