#pragma once

#include <QString>

// Whether a project's backup folder can take copies now, for the project watcher, the
// Selects copy and the backup follow-up alike.
namespace BackupQueueDrive {

// Whether the drive that holds `path` (or was remembered for it while unplugged) is
// mounted, as the backup queue decides it; never whether a folder of that name exists,
// since an unplugged drive's mount point is an ordinary folder.
bool connected(const QString &path);

} // namespace BackupQueueDrive
