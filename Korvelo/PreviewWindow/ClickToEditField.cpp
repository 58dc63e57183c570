#include "Korvelo/PreviewWindow/ClickToEditField.h"

#include <QFocusEvent>

ClickToEditField::ClickToEditField(QWidget *parent)
    : QLineEdit(parent)
{
    // Neither Tab nor the window's opening gives it the keyboard.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QLineEdit::editingFinished, this, &ClickToEditField::disarm);
}

void ClickToEditField::mousePressEvent(QMouseEvent *event)
{
    m_armed = true;
    setFocus(Qt::MouseFocusReason);
    QLineEdit::mousePressEvent(event);
}

void ClickToEditField::focusInEvent(QFocusEvent *event)
{
    // Focus given on purpose (a click, a screen reader) arms the field.
    m_armed = true;
    QLineEdit::focusInEvent(event);
}

void ClickToEditField::disarm()
{
    m_armed = false;
    if (hasFocus())
        clearFocus();
}
