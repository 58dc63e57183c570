#include "Korvelo/Navigator/Sidebar.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/Navigator/CardPaint.h"
#include "Korvelo/Navigator/RowList.h"
#include "Korvelo/Navigator/TaskCard.h"
#include "Korvelo/Navigator/TaskRowView.h"

#include <QPushButton>

namespace {

constexpr int taskCardHeight = 52;

bool offersAction(const TaskRow &row)
{
    return row.key && row.action;
}

bool canDismiss(const TaskRow &row)
{
    return row.key && row.state != TaskRow::State::Working && !offersAction(row);
}

} // namespace

void Sidebar::wireTasksList()
{
    // Which row was double-clicked does not matter: the owner opens what the tasks are about.
    connect(m_tasksList, &RowList::doubleClicked, this, [this] {
        if (onOpenTask)
            onOpenTask();
        else if (onShowLog)
            onShowLog();
    });
}

// The rows shown: tasks(), then background().
void Sidebar::showTaskRows()
{
    QList<RowList::Row> rows;
    for (const QList<TaskRow> *list : {&m_tasks, &m_background}) {
        for (const TaskRow &task : *list) {
            if (Finish::on()) {
                auto *card = new TaskCard(task, m_tasksList->column());
                if (offersAction(task))
                    card->setAction(actionButton(task));
                else if (canDismiss(task))
                    card->setDismiss(dismissButton(task, 0.75));
                rows.append({card, taskCardHeight});
            } else {
                auto *row = new TaskRowView(task, m_tasksList->column());
                if (offersAction(task))
                    row->setAction(actionButton(task));
                else if (canDismiss(task))
                    row->setDismiss(dismissButton(task, 0.7));
                rows.append({row, TaskRowView::heightFor(task)});
            }
        }
    }
    m_tasksList->setRows(rows);
}

// The button carries the row's key; the owner removes the row and writes the list again.
QAbstractButton *Sidebar::dismissButton(const TaskRow &row, double grey)
{
    auto *button = new QPushButton(QStringLiteral("×"));
    button->setObjectName(*row.key);
    button->setFlat(true);
    button->setFont(CardPaint::systemFont(13));
    button->setToolTip(tr("Dismiss"));
    button->setAccessibleName(tr("Dismiss %1").arg(row.title));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }")
                              .arg(CardPaint::white(grey).name()));
    const QString key = *row.key;
    connect(button, &QPushButton::clicked, this, [this, key] {
        if (onDismissTask)
            onDismissTask(key);
    });
    return button;
}

// The button carries the row's key; the owner acts, and writes the rows again when the act
// settles the row. Its name is the words it shows, so the act is found by what it says; its
// description names the row.
QAbstractButton *Sidebar::actionButton(const TaskRow &row)
{
    auto *button = new QPushButton(*row.action);
    button->setObjectName(*row.key);
    button->setFont(CardPaint::systemFont(10));
    button->setAccessibleName(*row.action);
    button->setAccessibleDescription(row.title);
    button->setToolTip(row.title);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 4px; padding: 0 6px; color: %2; }"
                                         "QPushButton:pressed { background: %3; }")
                              .arg(CardPaint::white(0.55).name(), CardPaint::white(0.9).name(), CardPaint::white(0.4).name()));
    const QString key = *row.key;
    // Called from the event loop: an owner that asks the user first runs a modal event
    // loop, in which rows written anew would delete this button while its click is still
    // being delivered.
    connect(button, &QPushButton::clicked, this, [this, key] {
        if (onTaskAction)
            onTaskAction(key);
    }, Qt::QueuedConnection);
    return button;
}

// The keys are gathered first: an owner may write the rows anew from inside
// onDismissTask.
void Sidebar::clearDoneClicked()
{
    QStringList keys;
    for (const QList<TaskRow> *rows : {&m_tasks, &m_background})
        for (const TaskRow &row : *rows)
            if (row.state == TaskRow::State::Done && row.key)
                keys.append(*row.key);
    for (const QString &key : keys)
        if (onDismissTask)
            onDismissTask(key);
    if (onClearDone)
        onClearDone();
}
