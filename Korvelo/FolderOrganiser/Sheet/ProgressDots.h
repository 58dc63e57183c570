#pragma once

#include <QWidget>

// Where a walk through pages stands: a dot per page, those up to the current one lit,
// then a counter ("Step 2 of 8"), left out when empty.
class ProgressDots : public QWidget
{
    Q_OBJECT

public:
    ProgressDots(int index, int count, const QString &counter, QWidget *parent = nullptr);
};
