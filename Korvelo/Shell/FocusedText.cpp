#include "Korvelo/Shell/FocusedText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

using FocusedText::Edit;

bool changesText(Edit edit)
{
    return edit != Edit::copy && edit != Edit::selectAll;
}

template<typename Field>
void apply(Field &field, Edit edit)
{
    switch (edit) {
    case Edit::undo: field.undo(); break;
    case Edit::redo: field.redo(); break;
    case Edit::cut: field.cut(); break;
    case Edit::copy: field.copy(); break;
    case Edit::paste: field.paste(); break;
    case Edit::selectAll: field.selectAll(); break;
    }
}

template<typename Field>
bool applyTo(QWidget *widget, Edit edit)
{
    auto *field = qobject_cast<Field *>(widget);
    if (!field || (changesText(edit) && field->isReadOnly()))
        return false;
    apply(*field, edit);
    return true;
}

template<typename Field>
bool editable(QWidget *widget)
{
    const auto *field = qobject_cast<Field *>(widget);
    return field && !field->isReadOnly();
}

// An editable combo box has its text in a line edit of its own.
QWidget *focusedField()
{
    QWidget *focused = QApplication::focusWidget();
    if (auto *combo = qobject_cast<QComboBox *>(focused); combo && combo->isEditable())
        return combo->lineEdit();
    return focused;
}

} // namespace

bool FocusedText::perform(Edit edit)
{
    QWidget *focused = focusedField();
    return focused
           && (applyTo<QLineEdit>(focused, edit) || applyTo<QTextEdit>(focused, edit)
               || applyTo<QPlainTextEdit>(focused, edit));
}

bool FocusedText::isEditable()
{
    QWidget *focused = focusedField();
    return editable<QLineEdit>(focused) || editable<QTextEdit>(focused) || editable<QPlainTextEdit>(focused);
}
