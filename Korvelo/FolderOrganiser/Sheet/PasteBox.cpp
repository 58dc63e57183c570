#include "Korvelo/FolderOrganiser/Sheet/PasteBox.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/FolderOrganiser/Sheet/TopFolders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasteBox::PasteBox(FO::Organiser &organiser, QString &text, int height, QWidget *parent)
    : QWidget(parent)
{
    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    auto *prompt = new QLabel(QStringLiteral("Paste the client's folder names, one per line:"), this);
    prompt->setWordWrap(true);
    prompt->setEnabled(false);
    lines->addWidget(prompt);
    auto *editor = FormLabels::named(new QPlainTextEdit(text, this), QStringLiteral("Client's folder names"));
    editor->setFixedHeight(height);
    // One name a line, as the folders will be: and a wrapped megabyte-long line would hold
    // the window up while the editor lays it out.
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(editor, &QPlainTextEdit::textChanged, this, [&text, editor] { text = editor->toPlainText(); });
    lines->addWidget(editor);
    auto *buttons = new QHBoxLayout;
    auto *cancel = FormLabels::named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &PasteBox::closed);
    auto *add = FormLabels::named(new QPushButton(QStringLiteral("Add"), this), QStringLiteral("Add"));
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, [this, &organiser, &text] {
        emit closed();
        TopFolders::addClientFolders(organiser, text);
    });
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(add);
    lines->addLayout(buttons);
}
