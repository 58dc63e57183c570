#pragma once

#include <QString>

#include <optional>

// The drives an ingest reads from and writes to: which drive a folder is on, whether it is
// a camera card, whether it is plugged in.
namespace IngestDrives {

// The file-system UUID of the drive mounted at `url`, else the mount folder's name.
QString driveID(const QString &url);
// Whether `path` lies in `folder` as the kernel resolves both, or on the file system of
// `folder` when that is a mount point.
bool isInside(const QString &path, const QString &folder);
// The mount point of the drive that holds `url` when that drive has a top-level "DCIM"
// folder; none on the system disk.
std::optional<QString> cardDrive(const QString &url);
// Whether the drive of `url` is plugged in; a folder on this computer always is.
bool backupDriveConnected(const QString &url);

} // namespace IngestDrives
