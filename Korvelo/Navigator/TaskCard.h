#pragma once

#include "Korvelo/Common/Controls/TaskRow.h"

#include <QWidget>

class QAbstractButton;

// A task in the navigator's tasks list with the new look on: a hand-drawn card with a
// badge coloured by state, the title, a progress track and a detail line. Its dismiss
// button, or the button of the act it offers, is made and handled by the navigator and
// placed by the card at its right end.
//
// Main thread only.
class TaskCard : public QWidget
{
    Q_OBJECT

public:
    explicit TaskCard(const TaskRow &task, QWidget *parent = nullptr);

    const TaskRow &task() const { return m_task; }
    QAbstractButton *dismiss() const { return m_dismiss; }
    QAbstractButton *action() const { return m_action; }
    // Each button becomes the card's child.
    void setDismiss(QAbstractButton *button);
    // Sized to its title.
    void setAction(QAbstractButton *button);

    // How much of the track is filled, 0 to 1: all of it when done, else the fraction of a
    // row with a bar, capped at 1; nothing for a fraction that is not a finite number.
    static double fillAmount(const TaskRow &task);
    // "42% · copying 12 of 30", "Done", or the detail alone.
    static QString detailLine(const TaskRow &task);
    static QColor tint(TaskRow::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintSymbol(QPainter &painter, const QRectF &badge) const;
    void adopt(QAbstractButton *button);
    void placeButtons();
    // What the buttons take from the right of the text, with the margin.
    int buttonsWidth() const;

    const TaskRow m_task;
    QAbstractButton *m_dismiss = nullptr;
    QAbstractButton *m_action = nullptr;
};
