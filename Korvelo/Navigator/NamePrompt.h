#pragma once

#include <QString>

#include <optional>

class QWidget;

// A modal question for a name: a message over a text field, the confirming button and
// "Cancel". The answer is the typed text, or nullopt when the user cancelled.
struct NamePrompt
{
    QString message;
    QString text;        // the field's first contents
    QString placeholder; // shown while the field is empty
    QString confirm;     // the confirming button's title

    // Runs the question as a window-modal dialog over `parent` on the main thread.
    std::optional<QString> runModal(QWidget *parent = nullptr) const;
};
