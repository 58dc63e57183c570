#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The installed applications as the desktop knows them: freedesktop desktop entries in
// $XDG_DATA_HOME and $XDG_DATA_DIRS, read afresh at every call and loaded through GIO.
// Entries that do not parse, are hidden, or whose program is not installed are never
// offered.
namespace DesktopApps {

struct App
{
    QString name; // the entry's Name, in the user's language
    QString path; // the desktop file
    friend bool operator==(const App &, const App &) = default;
};

// The applications whose entries' MimeType names any of `mimeTypes`, each once, in the
// order of the folders.
QList<App> forTypes(const QStringList &mimeTypes);
// The application of one desktop file; none when it does not load.
std::optional<App> fromFile(const QString &path);

} // namespace DesktopApps
