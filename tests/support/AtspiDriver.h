#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// The running korvelo as assistive technology meets it: the accessibles its windows show,
// pressed and typed into over AT-SPI by tests/support/atspi-driver.py. Each call is a
// question of its own; what a press or typing changes arrives later, so callers read
// with shown() inside Wait::until.
namespace AtspiDriver {

struct Accessible
{
    QString role; // AT-SPI's role name: "push button", "check box", "label", ...
    QString name;
    QString text; // what a text or label holds; empty for the rest
    QStringList states; // of "checked", "selected", "enabled", "showing", "focused", "expanded"
};

// Runs the AT-SPI script `script` (a path from the source tree's root) with `arguments`
// under Debian's own interpreter, which the AT-SPI bindings are installed for; its
// standard output, or nothing when it failed.
std::optional<QString> runScript(const QString &script, const QStringList &arguments);

// False when the program or the accessible of that role and name is not (yet) there.
bool press(const QString &role, const QString &name);
bool type(const QString &role, const QString &name, const QString &text);

// Clicks the middle of the shown accessible of that role and name with the pointer
// (xdotool), as a user reaches what AT-SPI offers no action for: a combo box's list, a
// field to type into by keyboard. False when it is not shown.
bool click(const QString &role, const QString &name);
// Where the shown accessible of that role and name is on the screen; none when it is not
// shown. With clickAt, reaches a part of it (the name under a list's picture).
std::optional<QRect> box(const QString &role, const QString &name);
bool clickAt(QPoint point);
// Types `text` with the keyboard (xdotool) into whatever has the focus.
bool typeKeys(const QString &text);
// Presses one key by its X name ("Return", "Escape") on whatever has the focus.
bool pressKey(const QString &key);

// Every accessible the program's windows show, in tree order.
std::optional<QList<Accessible>> shown();

// Whether one of `all` has that role and a name (or, with `text`, a text) of `wanted`.
bool holds(const QList<Accessible> &all, const QString &role, const QString &wanted);
// The first of that role and name.
std::optional<Accessible> find(const QList<Accessible> &all, const QString &role, const QString &name);

} // namespace AtspiDriver
