#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Paths taken apart into folder names, compared name by name: "/p/Day" lies inside "/p"
// but "/pictures" does not, and "." and ".." or doubled slashes change nothing.
namespace FolderPaths {

// The names of the cleaned path, from the root down.
QStringList components(const QString &path);

// The names of `path` below `folder`, or none when it lies outside (empty when equal).
std::optional<QStringList> below(const QString &path, const QString &folder);

// `root` with `names` appended, cleaned.
QString joined(const QString &root, const QStringList &names);

// `path` moved from inside `from` to the same place inside `to` (a project file to its
// place in the backup folder); none when it lies outside `from`.
std::optional<QString> rebased(const QString &path, const QString &from, const QString &to);

} // namespace FolderPaths
