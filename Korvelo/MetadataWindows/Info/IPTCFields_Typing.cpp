// The field editor's typing aids: codes expanded as they are closed, completions under the
// focused field, Tab along the layout and the keys of the completion list.
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"

#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "Korvelo/MetadataWindows/SuggestionPopup.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "Platform/Text/Graphemes.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

constexpr int listLimit = 8;

// Where the caret goes after `typed` became `expanded`: just after the replacement, with
// the unchanged text after it. The tail the two share is found in code units; a tail that
// begins inside a character (a combining mark after a replaced letter) is not shared, so
// the caret goes after that whole character.
qsizetype caretAfterExpansion(const QString &typed, const QString &expanded)
{
    qsizetype same = 0;
    while (same < typed.size() && same < expanded.size()
           && typed[typed.size() - 1 - same] == expanded[expanded.size() - 1 - same])
        ++same;
    const qsizetype caret = expanded.size() - same;
    return Graphemes::left(expanded, Graphemes::count(expanded.left(caret))).size();
}

} // namespace

void IPTCFields::edited(const QString &field, const QString &typed)
{
    const std::optional<Variables::Context> context = m_codeContext ? m_codeContext() : std::nullopt;
    const QString expanded = CodeReplacements::shared().expand(typed, context ? &*context : nullptr);
    if (m_values.value(field) == expanded && typed == expanded)
        return;
    m_suggestPick = 0;
    // Clearing a field neither ticks nor unticks it.
    const bool tick = !typed.isEmpty();
    std::optional<qsizetype> caret;
    if (expanded != typed && field == InfoModel::captionField)
        caret = caretAfterExpansion(typed, expanded);
    put(field, expanded, expanded != typed, caret, tick);
}

void IPTCFields::put(const QString &field, const QString &text, bool showText, std::optional<qsizetype> caret,
                     bool tick)
{
    m_values.insert(field, text);
    if (showText)
        showTextAt(field, caret);
    const bool ticked = tick && m_apply && !m_apply->contains(field);
    if (ticked) {
        m_apply->insert(field);
        if (QCheckBox *box = m_rows.value(field).apply) {
            const QSignalBlocker quiet(box);
            box->setChecked(true);
        }
    }
    emit valueEdited(field, text);
    if (ticked)
        emit applyEdited(*m_apply);
    if (field == InfoModel::dateCreatedField)
        showParsedDate(field);
    showSuggestions();
}

// The control shows the stored text: the caption with its caret at `caret` (or at the end),
// other fields with the caret at the end.
void IPTCFields::showTextAt(const QString &field, std::optional<qsizetype> caret)
{
    const Row row = m_rows.value(field);
    const QString text = m_values.value(field);
    if (row.line) {
        row.line->setText(text);
        row.line->setCursorPosition(int(caret.value_or(text.size())));
    }
    if (row.box) {
        {
            const QSignalBlocker quiet(row.box);
            row.box->setPlainText(text);
        }
        QTextCursor cursor = row.box->textCursor();
        cursor.setPosition(int(std::clamp<qsizetype>(caret.value_or(text.size()), 0, text.size())));
        row.box->setTextCursor(cursor);
        row.box->ensureCursorVisible();
    }
}

QString IPTCFields::typedSoFar(const QString &field) const
{
    const QString text = m_values.value(field);
    if (field != InfoModel::captionField)
        return text;
    const QPlainTextEdit *box = m_rows.value(field).box;
    if (!box)
        return text;
    const QTextCursor cursor = box->textCursor();
    if (cursor.hasSelection() || cursor.position() > text.size())
        return text;
    return text.left(cursor.position());
}

bool IPTCFields::offersSuggestions(const QString &field) const
{
    return field == m_focused && !m_editing && FieldMemory::suggestOn();
}

std::optional<QString> IPTCFields::suggestion(const QString &field) const
{
    if (!offersSuggestions(field))
        return std::nullopt;
    return FieldMemory::suggestion(field, typedSoFar(field), m_codeNames);
}

QList<FieldMemory::Completion> IPTCFields::suggestionList(const QString &field) const
{
    if (!offersSuggestions(field) || !FieldMemory::listStyle())
        return {};
    return FieldMemory::suggestions(field, typedSoFar(field), m_codeNames, listLimit);
}

std::optional<QString> IPTCFields::pickedSuggestion(const QString &field) const
{
    const QList<FieldMemory::Completion> list = suggestionList(field);
    if (!list.isEmpty())
        return list[std::min(int(list.size()) - 1, m_suggestPick)].rest;
    if (FieldMemory::listStyle())
        return std::nullopt;
    return suggestion(field);
}

// In the caption the completion goes in at the caret; elsewhere it continues the text.
void IPTCFields::accept(const QString &rest, const QString &field)
{
    const QString current = m_values.value(field);
    if (field != InfoModel::captionField)
        return put(field, current + rest, true, std::nullopt, true);
    const qsizetype at = typedSoFar(field).size();
    put(field, current.left(at) + rest + current.mid(at), true, at + rest.size(), true);
}

bool IPTCFields::tabKey(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier))
        return moveFocus(-1);
    if (!m_focused.isEmpty())
        if (const std::optional<QString> rest = pickedSuggestion(m_focused)) {
            accept(*rest, m_focused);
            return true;
        }
    return moveFocus(+1);
}

bool IPTCFields::moveFocus(int step)
{
    QStringList order = m_layout.tabOrder();
    order.removeAll(dataMiningField);
    const qsizetype at = order.indexOf(m_focused);
    if (m_focused.isEmpty() || at < 0)
        return false;
    const qsizetype count = order.size();
    if (QWidget *next = editor(order[(at + step + count) % count]))
        next->setFocus(Qt::TabFocusReason);
    return true;
}

bool IPTCFields::listKey(const QKeyEvent &key, const QString &field)
{
    const QList<FieldMemory::Completion> list = suggestionList(field);
    if (list.isEmpty())
        return false;
    if (key.modifiers() & ~(Qt::KeypadModifier))
        return false;
    const int last = int(list.size()) - 1;
    switch (key.key()) {
    case Qt::Key_Down:
        m_suggestPick = std::min(last, m_suggestPick + 1);
        break;
    case Qt::Key_Up:
        m_suggestPick = std::max(0, m_suggestPick - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept(list[std::min(last, m_suggestPick)].rest, field);
        m_suggestPick = 0;
        break;
    default:
        return false;
    }
    showSuggestions();
    return true;
}

// Tab and back-tab go to tabKey (Alt held in the caption leaves them to the caption, as
// Option-Tab is on the Mac; most desktops keep Alt+Tab for switching windows, though);
// Up, Down and Return to listKey. Auto-repeat is left to the control.
bool IPTCFields::typingKey(const QString &field, const QKeyEvent &key)
{
    if (key.isAutoRepeat())
        return false;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (field == InfoModel::captionField && (key.modifiers() & Qt::AltModifier))
            return false;
        return tabKey(key);
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return listKey(key, field);
    default:
        return false;
    }
}

void IPTCFields::showSuggestions()
{
    const Row row = m_rows.value(m_focused);
    if (!row.editor)
        return m_popup->hide();
    const QList<FieldMemory::Completion> list = suggestionList(m_focused);
    if (!list.isEmpty()) {
        m_popup->showList(list, m_suggestPick, std::max(std::min(textSize(), 24.0) - 1, 11.0));
    } else if (const std::optional<QString> rest = FieldMemory::listStyle() ? std::nullopt : suggestion(m_focused)) {
        m_popup->showInline(*rest);
    } else {
        return m_popup->hide();
    }
    // Two points under the field's value column, left edges aligned, over the rows below.
    const QWidget *under = row.valueColumn ? row.valueColumn : row.editor;
    m_popup->move(under->mapTo(this, QPoint(0, under->height() + 2)));
    m_popup->raise();
    m_popup->show();
}

void IPTCFields::loadCodeNames()
{
    m_codeNames = FieldMemory::useCodes() ? CodeReplacements::shared().allReplacements() : QStringList();
}
