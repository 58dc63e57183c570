#pragma once

#include "Korvelo/Common/Controls/TaskRow.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QProgressBar;

// A task in the navigator's tasks list with the new look off: the title coloured by state,
// a detail line when the task has one, a small progress bar when it shows one, and at the
// right end the navigator's dismiss button or the button of the act the row offers. Laid
// out as if the list were at least 200 points wide.
//
// Main thread only.
class TaskRowView : public QWidget
{
    Q_OBJECT

public:
    // A row without detail has the list's small row height.
    static constexpr int plainHeight = 20;
    static constexpr int detailHeight = 34;
    static constexpr int narrowest = 200;

    static int heightFor(const TaskRow &task) { return task.detail ? detailHeight : plainHeight; }

    explicit TaskRowView(const TaskRow &task, QWidget *parent = nullptr);

    // Each button becomes the row's child.
    void setDismiss(QAbstractButton *button);
    // Sized to its title.
    void setAction(QAbstractButton *button);
    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }
    QProgressBar *bar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void adopt(QAbstractButton *button);
    void layOut();

    const TaskRow m_task;
    QLabel *m_title;
    QLabel *m_detail = nullptr;
    QProgressBar *m_bar = nullptr;
    QAbstractButton *m_dismiss = nullptr;
    QAbstractButton *m_action = nullptr;
};
