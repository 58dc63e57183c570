#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QString>

// What the delivery windows' forms (email, mail account, upload server) share: a model's
// values shown again without answering as if the user had typed them, and the servers'
// port limit.
//
// Thread: main thread only.
namespace DeliveryFields {

// The widest port there is; anything else typed is refused as it is typed.
inline constexpr int highestPort = 65535;

// Leaves a field alone when it already reads so, keeping the cursor where the user is.
inline void showText(QLineEdit *field, const QString &text)
{
    if (field->text() != text) {
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

// The button's title, which is also its name for screen readers.
inline void showButtonText(QPushButton *button, const QString &text)
{
    button->setText(text);
    button->setAccessibleName(text);
}

} // namespace DeliveryFields
