#pragma once

#include <QString>

#include <optional>

// Disk images of cards and drives attached as mounted volumes, and volumes detached by
// force as when a card is pulled out of its reader. Works as root, with the kernel's loop
// devices and mount(2): the image's file system is the first of the kernel's block file
// systems that mounts it. Blocks the calling thread while the kernel works: call it off
// the main thread.
namespace DiskImages {

// Why images can't be attached or detached here, or none when they can.
std::optional<QString> unavailable();

// Where an attach put the image, or why it failed.
struct Outcome
{
    std::optional<QString> mountPoint;
    QString failure;
};

// Attaches `image` at `mountPoint` (made when missing). The loop device goes away by
// itself once the volume is detached.
Outcome attach(const QString &image, const QString &mountPoint, bool readOnly);

// Detaches the volume at `mountPoint` even while files on it are open. Gives the failure,
// or none.
std::optional<QString> detach(const QString &mountPoint);

} // namespace DiskImages
