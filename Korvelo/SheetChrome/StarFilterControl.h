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
    // Cell i shows rating i; the 3-point side margins belong to no cell.
    int cellCount() const override { return 6; }
    int cellValue(int cell) const override { return cell; }
    QRectF cellRect(int cell) const override;
    QString itemName(int item) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
