#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The plain controls that the small metadata panels are built of, each with the
// accessible name and role that the end-to-end tests and screen readers find it by.
namespace PanelControls {

enum class TextSize {
    Callout, // explanations above a panel's content
    Caption, // help lines under it
};

// A wrapping explanation in the secondary text colour.
QLabel *helpText(const QString &text, TextSize size, QWidget *parent = nullptr);

// A push button that runs `pressed`.
QPushButton *button(const QString &title, std::function<void()> pressed, QWidget *parent = nullptr);

// A text field with a rounded frame; the accessible name is `name` (its label or
// placeholder).
QLineEdit *field(const QString &name, const QString &placeholder = QString(), QWidget *parent = nullptr);

// The last row of a panel that stores only on request: flexible space, "Cancel" (also
// Escape) and the default button `confirmTitle`. The confirming button is handed back
// for panels that enable it.
QHBoxLayout *closingRow(QWidget *panel, const QString &confirmTitle, std::function<void()> confirm,
                        std::function<void()> cancel, QPushButton **confirmButton = nullptr);

// An alert modal to `panel`'s window saying what went wrong and, in `details`, which
// file and why; dismissed with "OK".
void tell(QWidget *panel, const QString &message, const QString &details);

// Takes every control out of `layout` for a fresh set: each leaves the panel at once and
// is deleted once the event that may be running in it (a click on "Remove") has ended.
void clear(QLayout *layout);

} // namespace PanelControls
