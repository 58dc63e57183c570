#pragma once

#include <QWidget>

// The short bar and chevron that join two step cards standing one above the other.
class StepArrow : public QWidget
{
    Q_OBJECT

public:
    explicit StepArrow(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
