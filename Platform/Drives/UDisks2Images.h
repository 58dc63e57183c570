#pragma once

#include "Platform/Drives/DiskImages.h"

#include <QString>

#include <optional>

// Disk images through UDisks2 on the system bus, for a process that is not root: the
// image file opened here and handed to the Manager's LoopSetup, its file system mounted
// by Filesystem.Mount where UDisks2 mounts drives; detached by a forced Filesystem.Unmount
// and Loop.Delete. The way DiskImages goes for anyone but root. Blocking; any thread.
namespace UDisks2Images {

// Why UDisks2 can't be asked here (no system bus, no UDisks2 on it), or none.
std::optional<QString> unavailable();

DiskImages::Outcome attach(const QString &image, bool readOnly);

// The block device UDisks2 lists as mounted at `mountPoint`, with the backing file of its
// loop device; none when UDisks2 lists none there.
std::optional<DiskImages::Volume> volumeAt(const QString &mountPoint);

// Unmounts `volume` by force and deletes its loop device.
std::optional<QString> detach(const DiskImages::Volume &volume);

} // namespace UDisks2Images
