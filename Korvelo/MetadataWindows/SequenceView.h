#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// "Set Sequence Variable": the next value of {seqn}, the one counter that ingest, renaming,
// copy or move and the template share. Edits a private text and stores it only on "Set";
// the text must end in a number (digits 0-9 that fit 64 bits), whose leading zeros set
// the width and whatever stands before it the prefix.
//
// Main thread only.
class SequenceView : public QWidget
{
    Q_OBJECT

public:
    // `text` is the stored number's text when the panel opens; `close` closes its window.
    SequenceView(const QString &text, std::function<void()> close, QWidget *parent = nullptr);

    QString text() const;
    // "Reset": the same prefix and width with the value 1; nothing for an invalid text.
    void reset();
    // "Set": stores a valid text as the sequence number and closes.
    void set();

private:
    void check();

    std::function<void()> m_close;
    QLineEdit *m_text;
    QLabel *m_invalid;
    QPushButton *m_set;
};
