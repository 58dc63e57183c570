#include "Korvelo/FolderOrganiser/Sheet/WordField.h"

#include <QApplication>

WordField::WordField(FO::Organiser &organiser, const QString &key, const QString &accessibleName, QWidget *parent)
    : QLineEdit(organiser.setup().word(key), parent)
{
    setAccessibleName(accessibleName);
    setPlaceholderText(FO::Setup::defaultWords().value(key));
    connect(this, &QLineEdit::textEdited, this, [&organiser, key](const QString &text) {
        FO::Setup setup = organiser.setup();
        setup.words.insert(key, text);
        organiser.setSetup(setup);
    });
    connect(this, &QLineEdit::editingFinished, this,
            [this, &organiser, key] { setText(organiser.setup().word(key)); });
}

bool WordField::typingIn(const QWidget *page)
{
    auto *field = qobject_cast<WordField *>(QApplication::focusWidget());
    return field && page && page->isAncestorOf(field);
}
