#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;

// One number for a Tools command: a heading, the field with its unit after it, and an
// explanation. The field reads and shows the number the user's locale's way; text that
// reads as no finite number leaves the number as it was. It applies no range: the command judges
// zero, negative and fractional numbers.
//
// Thread: main thread only.
class NumberPromptView : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(double value)>;

    // An empty `note` shows no explanation.
    NumberPromptView(const QString &title, const QString &note, const QString &unit, double value,
                     std::function<void()> close, Go go, QWidget *parent = nullptr);

    double value() const { return m_value; }

private:
    double m_value;
    QLineEdit *m_field;
};
