#pragma once

#include <QWidget>

// The arrow in an accent circle between the wizard's left column (steps 1 to 3) and its
// right column (steps 4 and 5), centred in whatever height the row gives it.
class FlowArrow : public QWidget
{
    Q_OBJECT

public:
    explicit FlowArrow(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
