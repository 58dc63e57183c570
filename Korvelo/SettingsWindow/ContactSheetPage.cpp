/*
 * Builds a page whose settings are handled in two ways. Sorting, opening and wrap-around are
 * handed to SettingsControls with their keys and defaults, while the label text lives in a string
 * owned by the window. The editor's textChanged copies its text into that string on every change,
 * and insertVariable() and refresh() depend on this by changing only the editor. saveLabels()
 * alone stores the labels, then announces the change.
 */
#include "Korvelo/SettingsWindow/ContactSheetPage.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/Common/Text/ThumbnailLabels.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/ContactSheet/Library/SortMethod.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SheetChrome/SheetLookSection.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// `labels` is kept by reference and must outlive the page. The menu's callback uses the editor,
// which is ready by the time a variable can be chosen.
ContactSheetPage::ContactSheetPage(QString &labels, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels)
    , m_editor(new QPlainTextEdit)
    , m_save(new QPushButton(tr("Save Labels")))
    , m_variables(new VariablesMenu([this](const QString &token) { insertVariable(token); }))
{
    QFormLayout *form = SettingsControls::form(this);
    SettingsControls::picker(form, tr("Default sorting"), sortItems(), QStringLiteral("defaultSort"),
                             QStringLiteral("Capture Time"), QStringLiteral("sort"));
    SettingsControls::picker(form, tr("Open new folders"), cullModeItems(), QStringLiteral("cullModeDefault"),
                             QStringLiteral("ask"), QStringLiteral("openFolders"));
    SettingsControls::toggle(form, tr("Wrap-around when advancing to next/previous photo"), QStringLiteral("wrapAround"),
                             false, QStringLiteral("wrap"));

    const QString heading = tr("Thumbnail labels (one per line, up to three; variables)");
    QVBoxLayout *column = nullptr;
    QGroupBox *section = SettingsControls::anchoredSection(heading, QStringLiteral("labels"), &column);
    m_editor->setAccessibleName(tr("Thumbnail labels"));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setFixedHeight(60);
    // A text editor asks for all the height it can get; this one has its own.
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Filled before the connection is made, so the first showing does not write back. After that
    // textChanged also reports setPlainText(), not just typing.
    m_editor->setPlainText(m_labels);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_labels = m_editor->toPlainText(); });
    column->addWidget(m_editor);
    m_save->setAccessibleName(m_save->text());
    connect(m_save, &QPushButton::clicked, this, &ContactSheetPage::saveLabels);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_variables);
    buttons->addStretch();
    column->addLayout(buttons);
    form->addRow(section);

    auto *look = new SheetLookSection;
    SettingMark::anchor(look, QStringLiteral("look"));
    form->addRow(look);
}

SettingsControls::Items ContactSheetPage::sortItems()
{
    SettingsControls::Items items;
    // The text shown is also the value stored, so changing what toString() returns for a method
    // would leave stored settings that match no item.
    for (SortMethod method : SortMethods::everyday())
        items.append({SortMethods::toString(method), SortMethods::toString(method)});
    return items;
}

const SettingsControls::Items &ContactSheetPage::cullModeItems()
{
    // Built once, on the first call, so the titles keep the language in force at that moment. The
    // second text of each pair is the stored value and is not translated.
    static const SettingsControls::Items items = {{tr("Ask each time"), QStringLiteral("ask")},
                                                  {tr("One by One"), QStringLiteral("single")},
                                                  {tr("In Stacks"), QStringLiteral("stacks")}};
    return items;
}

void ContactSheetPage::insertVariable(const QString &token)
{
    // "A" followed by the token "B" becomes "A B", but "A" with a line break after it takes "B"
    // directly at the start of the new line. The window's string is updated by textChanged, not
    // here.
    const bool joined = m_labels.isEmpty() || m_labels.endsWith(QLatin1Char(' ')) || m_labels.endsWith(QLatin1Char('\n'));
    // At the end, never at the cursor: the editor's text is the window's, the cursor isn't.
    m_editor->setPlainText(m_labels + (joined ? QString() : QStringLiteral(" ")) + token);
}

QStringList ContactSheetPage::savedLines(const QString &text)
{
    // Empty lines are dropped before the cut, so they use up no place: "a", an empty line, "b",
    // "c", "d" gives a, b, c. A line of spaces is not empty and does count. An empty text gives an
    // empty list.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 3);
}

void ContactSheetPage::saveLabels()
{
    // Stored before the notice goes out, so whoever answers it by reading the setting finds the
    // new lines. The editor keeps any lines beyond the third.
    Defaults::standard().setValue(ThumbnailLabels::key, savedLines(m_labels));
    Notifications::center().post(ColorClassSwatches::changed);
}

void ContactSheetPage::refresh()
{
    // setPlainText() resets the cursor and the undo history, so it is skipped when the text is
    // already the same.
    if (m_editor->toPlainText() != m_labels)
        m_editor->setPlainText(m_labels);
}
