/*
 * Finds the focused text field and either runs an edit on it or tells whether the edit has
 * something to act on. Both public functions start from focusedField and try QLineEdit, QTextEdit
 * and QPlainTextEdit in turn, since these share no text-editing base class. They apply the same
 * read-only rule, through applyTo for perform and fieldFor for has.
 */
#include "Korvelo/Shell/FocusedText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace {

using FocusedText::Edit;

// Copying and selecting leave the text alone, so a read-only field still takes them.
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
    // The cast gives null for another widget type, which lets perform go on to the next one.
    auto *field = qobject_cast<Field *>(widget);
    if (!field || (changesText(edit) && field->isReadOnly()))
        return false;
    apply(*field, edit);
    return true;
}

bool lineHas(const QLineEdit &field, Edit edit)
{
    switch (edit) {
    case Edit::undo: return field.isUndoAvailable();
    case Edit::redo: return field.isRedoAvailable();
    case Edit::cut: return field.hasSelectedText();
    // Copy, paste and select all count as available without looking at the selection or the
    // clipboard.
    default: return true;
    }
}

// QTextEdit and QPlainTextEdit keep their steps in their document.
template<typename Field>
bool documentHas(const Field &field, Edit edit)
{
    switch (edit) {
    case Edit::undo: return field.document()->isUndoAvailable();
    case Edit::redo: return field.document()->isRedoAvailable();
    case Edit::cut: return field.textCursor().hasSelection();
    default: return true;
    }
}

template<typename Field>
const Field *fieldFor(const QWidget *widget, Edit edit)
{
    const auto *field = qobject_cast<const Field *>(widget);
    return field && !(changesText(edit) && field->isReadOnly()) ? field : nullptr;
}

// An editable combo box has its text in a line edit of its own.
QWidget *focusedField()
{
    QWidget *focused = QApplication::focusWidget();
    if (auto *combo = qobject_cast<QComboBox *>(focused); combo && combo->isEditable())
        return combo->lineEdit();
    // A combo box that isn't editable comes back as itself and matches none of the three field
    // types.
    return focused;
}

} // namespace

// The first matching field type ends the chain. True means that a field was given the edit, even
// if it had nothing to undo or cut.
bool FocusedText::perform(Edit edit)
{
    QWidget *focused = focusedField();
    return focused
           && (applyTo<QLineEdit>(focused, edit) || applyTo<QTextEdit>(focused, edit)
               || applyTo<QPlainTextEdit>(focused, edit));
}

bool FocusedText::has(Edit edit)
{
    const QWidget *focused = focusedField();
    // With no focus the pointer is null, each cast yields null too, and the result is false.
    if (const auto *line = fieldFor<QLineEdit>(focused, edit))
        return lineHas(*line, edit);
    if (const auto *text = fieldFor<QTextEdit>(focused, edit))
        return documentHas(*text, edit);
    if (const auto *plain = fieldFor<QPlainTextEdit>(focused, edit))
        return documentHas(*plain, edit);
    return false;
}
