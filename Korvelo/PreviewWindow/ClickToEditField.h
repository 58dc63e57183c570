#pragma once

#include <QLineEdit>

// A text field that takes the keyboard only when clicked (or focused by a screen reader)
// and gives it back when editing ends, so the window's culling keys never land in it by
// accident.
//
// Thread: main thread only.
class ClickToEditField : public QLineEdit
{
    Q_OBJECT

public:
    explicit ClickToEditField(QWidget *parent = nullptr);

    bool isArmed() const { return m_armed; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void disarm();

    bool m_armed = false;
};
