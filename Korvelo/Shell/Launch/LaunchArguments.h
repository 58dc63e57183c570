#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of a launch. `arguments` is the whole list, the program's
// path first; an option counts at its first occurrence wherever it stands. Paths are made
// absolute against the process's current folder, since a second launch hands them to a
// running copy that works elsewhere.
namespace LaunchArguments {

// The image after the first "--facecheck", taken as a path even when it begins with "-";
// none when "--facecheck" is absent or last.
std::optional<QString> faceCheckPath(const QStringList &arguments);

// Whether "--version" is among the arguments: the launch prints the version and ends.
bool asksVersion(const QStringList &arguments);

// The sources after the first "--ingest", up to the next argument that begins with "-";
// none when "--ingest" is absent or last (an option directly after it gives no sources
// but still counts).
std::optional<QStringList> ingestPaths(const QStringList &arguments);

// The first argument when it is no option and no file: a folder to open (a missing one
// too, which the sheet reports).
std::optional<QString> folderArgument(const QStringList &arguments);

// Whether the first argument names a file: the desktop asks to open files by handing
// them to the program, so the launch opens them as the running copy would (their folder,
// with them selected).
bool namesFiles(const QStringList &arguments);

// The arguments that are no options, as file URLs: what a second launch hands to the
// running copy to open.
QStringList openRequest(const QStringList &arguments);

// Whether the launch shows the Home screen: with no folder given outside a self-test run,
// unless "showHomeAtLaunch" holds false (`showAtLaunch`: none when unset or not a
// Boolean); and whenever "KV_HOME" is set (`homeVariableSet`).
bool showsHome(const QStringList &arguments, bool selfTestRun, std::optional<bool> showAtLaunch, bool homeVariableSet);

} // namespace LaunchArguments
