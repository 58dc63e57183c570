/*
 * Builds the dialog on the stack, blocks in its own event loop until it is answered, and takes the
 * text from the field before the dialog destroys its child widgets.
 */
#include "Korvelo/Navigator/NamePrompt.h"

#include "Korvelo/Common/Windows/Alert.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::optional<QString> NamePrompt::runModal(QWidget *parent) const
{
    QDialog dialog(parent);
    // Window modality blocks only the parent's windows, so without a parent the whole application
    // is blocked instead.
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog.setAccessibleName(message);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(message, &dialog));
    auto *field = new QLineEdit(text, &dialog);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder.isEmpty() ? QStringLiteral("Name") : placeholder);
    field->setFixedSize(280, 24);
    // With the first contents selected, typing replaces them at once.
    field->selectAll();
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(confirm, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Alert::cancel, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Returned as typed, neither trimmed nor checked, so a confirmed answer can be an empty
    // string, which differs from nullopt.
    return field->text();
}
