#pragma once

#include "Platform/Drives/DiskImages.h"

#include <QString>

#include <optional>

// Disk images as root: bound to a free loop device by the kernel's loop ioctls and mounted
// with mount(2) where asked, by the first of the kernel's block file systems that takes
// it. The way DiskImages goes for root. Blocking; any thread.
namespace LoopMounts {

// Why this process can't, or none.
std::optional<QString> unavailable();

DiskImages::Outcome attach(const QString &image, const QString &mountPoint, bool readOnly);

// The volume the mount table shows at `mountPoint` (the latest mount there), with the file
// behind its loop device as the kernel names it; none when nothing is mounted there.
std::optional<DiskImages::Volume> volumeAt(const QString &mountPoint);

// Unmounts `mountPoint` by force, or lazily when the file system refuses force.
std::optional<QString> detach(const QString &mountPoint);

} // namespace LoopMounts
