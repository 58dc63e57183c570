#pragma once

#include <QString>

#include <optional>

// The id of the file system that holds an open folder, as the file system itself gives
// it: its UUID (udev's database, else libblkid's probe of the device, also of the device a
// FUSE driver of FAT or exFAT reads). Unlike a mount
// point it follows the drive wherever it is mounted, and a file-level copy of a folder on
// another drive does not have it.
namespace FileSystemId {

// None for a file system without a device of its own (tmpfs, a FUSE mount) or one whose
// device can't be asked.
std::optional<QString> ofFolder(int folder);

} // namespace FileSystemId
