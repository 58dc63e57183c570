#pragma once

#include <QAbstractButton>

class QVBoxLayout;

// A choice of Space Saver's window as a card: its content in a column, a click anywhere on
// it chooses it. Selected, it is tinted with a light border; in its warning state (while
// not selected) its border turns amber. One button to assistive technologies, checked
// while selected.
//
// Main thread only.
class SSCard : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SSCard(const QString &name, QWidget *parent = nullptr);

    QVBoxLayout *content() const { return m_content; }
    void setSelected(bool selected);
    void setWarning(bool warning);
    bool warning() const { return m_warning; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Only the window chooses what is selected: a click asks it to.
    void nextCheckState() override;

private:
    QVBoxLayout *m_content;
    bool m_warning = false;
    bool m_selecting = false;
};
