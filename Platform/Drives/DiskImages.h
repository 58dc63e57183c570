#pragma once

#include <QString>

#include <optional>

// Disk images of cards and drives attached as mounted volumes, and volumes detached by
// force as when a card is pulled out of its reader. As root with the kernel's loop devices
// and mount(2) (LoopMounts); for anyone else through UDisks2 on the system bus, as the
// desktop mounts a drive (UDisks2Images). Only a volume that is the given image on a loop
// device is ever detached: a folder given by mistake must never pull away the drive or
// the separate /home that happens to hold it.
//
// Blocks the calling thread while the kernel or UDisks2 works: call it off the main thread.
namespace DiskImages {

// Why images can't be attached or detached here, or none when they can.
std::optional<QString> unavailable();

// Where an attach put the image, or why it failed.
struct Outcome
{
    std::optional<QString> mountPoint;
    QString failure;
};

// A mounted volume: its device, and the image file behind it when the device is a loop
// device (empty otherwise).
struct Volume
{
    QString device;
    QString image;
};

// Attaches `image`: as root at `mountPoint` (made when missing); through UDisks2 where it
// mounts drives. The outcome says where. The loop device goes away once the volume is
// detached.
Outcome attach(const QString &image, const QString &mountPoint, bool readOnly);

// Why the volume mounted at `mountPoint` is not `image` on a loop device; none when it is.
std::optional<QString> notAttachedFrom(const QString &mountPoint, const QString &image);

// Detaches the volume at `mountPoint` even while files on it are open, when it is `image`
// (notAttachedFrom). Gives the refusal or failure, or none.
std::optional<QString> detach(const QString &mountPoint, const QString &image);

} // namespace DiskImages
