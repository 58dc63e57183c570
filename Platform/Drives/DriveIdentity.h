#pragma once

#include <QString>

#include <optional>

// The mark a drive carries of its own: a small hidden file at the root of its file
// system holding a random id, written when a folder on the drive is first chosen. It
// tells a drive apart from another mounted at the same place, and finds it wherever it
// is mounted, where a file system UUID is unknown (tmpfs, containers without udev) or
// shared (cloned images).
namespace DriveIdentity {

// The file's name at the drive's root. Its content is the id, a UUID in lower-case
// hexadecimal with hyphens, and a newline.
inline const QString fileName = QStringLiteral(".korvelo-drive-id");

// The id in the mark of the file system whose root folder is open as `rootFolder`:
// reading through the descriptor ties the id to that very file system, whatever is
// mounted at its path meanwhile. None when the file is missing or not a mark.
std::optional<QString> readAt(int rootFolder);
// The same for the drive whose root is the folder `driveRoot`.
std::optional<QString> read(const QString &driveRoot);

// The drive's id: the one it carries, else a new one written durably (flushed, and its
// folder flushed) without ever replacing a mark that appears meanwhile. None when the
// drive takes no file (read-only, full); the caller then knows the drive by its UUID.
std::optional<QString> mark(const QString &driveRoot);

} // namespace DriveIdentity
