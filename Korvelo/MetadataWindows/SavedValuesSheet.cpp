/*
 * Edits a field's saved list as one block of text: the constructor joins the stored values with
 * line breaks, and save() splits the text again and replaces the whole list. Nothing is stored
 * while typing, so rejecting the dialog needs no undo.
 */
#include "Korvelo/MetadataWindows/SavedValuesSheet.h"

#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

SavedValuesSheet::SavedValuesSheet(const QString &field, QWidget *parent)
    : QDialog(parent)
    , m_field(field)
{
    setWindowModality(Qt::WindowModal);
    // The sheet deletes itself once closed, by either button, so it has to be created with new,
    // and pointers to it or its controls end with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(440, 340);
    setAccessibleName(QStringLiteral("Saved values for ") + field);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);

    auto *heading = new QLabel(QStringLiteral("Saved values for ") + field, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    stack->addWidget(heading);
    auto *hint = new QLabel(QStringLiteral("One per line. They're offered in the field's list and as you type."), this);
    hint->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(hint);

    m_text = new QPlainTextEdit(FieldMemory::saved(field).join(QLatin1Char('\n')), this);
    m_text->setAccessibleName(QStringLiteral("Saved values"));
    m_text->setMinimumHeight(200);
    stack->addWidget(m_text, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    stack->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SavedValuesSheet::save);
}

void SavedValuesSheet::save()
{
    // "\r\n" stands first so that it counts as one break: "a\r\nb" gives "a" and "b", where the
    // character class alone would put an empty line between them.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u2028\u2029]"));
    FieldMemory::setSaved(m_field, m_text->toPlainText().split(lineBreak));
    // Comes after storing, as accept() emits accepted() and closes the sheet.
    accept();
}
