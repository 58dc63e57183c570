#pragma once

#include <QString>

// A rename that never replaces an existing file.
namespace ExclusiveRename {

// Renames `from` to `to` unless something (a file, folder or dangling symlink) already
// has the name `to`. Returns 0 on success, else the errno value (EEXIST for a taken name).
int rename(const QString &from, const QString &to) noexcept;

} // namespace ExclusiveRename
