#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A program's XDG autostart entry ($XDG_CONFIG_HOME/autostart/<fileName>), which the
// desktop session reads at login to start programs. The entry is the whole state: the
// program keeps no note of its own about it.
namespace AutostartEntry {

// Where the entry named `fileName` lives.
QString path(const QString &fileName);

// The entry's text: a desktop entry that starts `program` with `arguments`, quoted as the
// Desktop Entry Specification asks, so a path with blanks or quotes still runs.
QByteArray contents(const QString &name, const QString &program, const QStringList &arguments);

// The program an entry starts, when the session would start it at login: the
// [Desktop Entry] group is there, it is neither "Hidden=true" nor
// "X-GNOME-Autostart-enabled=false", and its Exec names a program. Pure, for a table of
// byte strings.
std::optional<QString> enabledProgram(const QByteArray &contents);

// Whether the entry exists and starts `program` at login.
bool isEnabled(const QString &fileName, const QString &program);

// Writes the entry atomically, making the autostart folder when missing. Throws
// Korvelo::Error whose sentence names the file.
void write(const QString &fileName, const QByteArray &contents);

// Removes the entry; an entry that is already gone is no failure. Throws Korvelo::Error.
void remove(const QString &fileName);

} // namespace AutostartEntry
