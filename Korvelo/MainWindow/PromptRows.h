#pragma once

#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The rows every tool prompt is made of, stacked from the top 10 points apart inside a
// margin of 16: a bold heading, explanations in the caption size and secondary tone, and
// last the buttons: the photo count when given ("3 photos", also for one), a flexible
// space, "Cancel" calling `close` alone, and the default button calling `close` and then
// `confirm`, so the sheet has ended before the command starts its work. The prompt hands
// its keys to answer(): Escape cancels, Return confirms unless the button is disabled.
//
// Thread: main thread only.
class PromptRows
{
public:
    PromptRows(QWidget *view, std::optional<int> count, const QString &confirmTitle, const std::function<void()> &close,
               const std::function<void()> &confirm);

    QLabel *heading(const QString &text) const;
    QLabel *explanation(const QString &text) const;
    // The rows go above the buttons, in the order added.
    void add(QWidget *row);
    void add(QLayout *row);

    QPushButton *confirmButton() const { return m_confirm; }
    // Whether the key was Escape or Return and was answered.
    bool answer(QKeyEvent *event) const;

private:
    QWidget *m_view;
    QVBoxLayout *m_column;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    int m_rows = 0;
};
