#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The desktop's applications, as its desktop entries describe them: which open a file, in
// the order the user's mimeapps.list gives them, and starting one on files. Entries are
// read through GIO, which expands the Exec line's field codes as the desktop-entry rules
// say and starts the program directly, never through a shell.
//
// Any thread.
namespace DesktopApps {

struct App
{
    QString entry; // the desktop entry's path
    QString name;
    QString icon; // an icon theme name or a file path; empty when the entry has none
    friend bool operator==(const App &, const App &) = default;
};

// The entries that handle the file's MIME type, the user's default first.
QList<App> forFile(const QString &path);
// The applications shown in menus whose entries' MimeType names any of `mimeTypes`, each
// once, in the order of the data folders ($XDG_DATA_HOME first). Read from the entries
// themselves: GIO's type lookup knows only folders indexed by update-desktop-database.
QList<App> forTypes(const QStringList &mimeTypes);
// The entry at `entryPath`, when it exists and describes an application.
std::optional<App> fromEntry(const QString &entryPath);
// Starts the entry's application on all `files` in one request; false when the entry is
// gone or the start failed (said in the log).
bool launch(const QString &entryPath, const QStringList &files);
// Opens `address` (a file or folder, a web page, a message to write) in the desktop's
// default application for its type or scheme; false when there is none (said in the log).
bool openWithDefault(const QUrl &address);
// Opens `address` as openWithDefault() does; when nothing opens it, the sentence to show
// the user, naming what was missing (a web browser, a mail program, a file manager) and
// the address, so that the user can take it elsewhere.
[[nodiscard]] std::optional<QString> open(const QUrl &address);

} // namespace DesktopApps
