#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The installed applications as the desktop knows them: freedesktop desktop entries in
// $XDG_DATA_HOME and $XDG_DATA_DIRS, read through GIO. Entries that do not parse, are
// hidden, or whose program is not installed are never offered.
//
// Main thread only (GIO keeps its index of the entries per process and updates it as the
// folders change).
namespace DesktopApps {

struct App
{
    QString name; // the entry's Name, in the user's language
    QString path; // the desktop file
    friend bool operator==(const App &, const App &) = default;
};

// The applications whose entries open any of `mimeTypes` (also through a broader type
// they declare), each once, in no particular order.
QList<App> forTypes(const QStringList &mimeTypes);
// The application of one desktop file; none when it does not load.
std::optional<App> fromFile(const QString &path);

} // namespace DesktopApps
