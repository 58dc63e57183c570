#pragma once

#include "Korvelo/SheetChrome/FilterControl.h"

// The toolbar's star filter: six cells for the ratings 0 (unrated) to 5, each a digit and a
// star, lit while that rating is shown.
//
// Thread: main thread only.
class StarFilterControl : public FilterControl
{
    Q_OBJECT

public:
    explicit StarFilterControl(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {124, 20}; }
    // Cell i (rating i) in the control's coordinates; its 3-point side margins belong to none.
    QRectF cellRect(int rating) const;
    std::optional<int> valueAt(QPointF point) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
