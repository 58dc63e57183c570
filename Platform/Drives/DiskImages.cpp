#include "Platform/Drives/DiskImages.h"

#include "Platform/Drives/LoopMounts.h"
#include "Platform/Drives/UDisks2Images.h"
#include "Platform/Drives/Volumes.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

// Root works the kernel's loop devices itself; anyone else asks the desktop's disk service.
bool attachesAsRoot()
{
    return ::geteuid() == 0;
}

std::optional<DiskImages::Volume> mountedVolumeAt(const QString &mountPoint)
{
    return attachesAsRoot() ? LoopMounts::volumeAt(mountPoint) : UDisks2Images::volumeAt(mountPoint);
}

// The file a path names, links resolved; empty when there is none (a loop device's file
// deleted since is named with " (deleted)" and is no longer that image).
QString diskImageFile(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Why `volume`, found at `mountPoint`, is not `image` on a loop device; none when it is.
std::optional<QString> notTheDiskImage(const QString &mountPoint, const QString &image,
                                   const std::optional<DiskImages::Volume> &volume)
{
    const QString leftAlone = QStringLiteral(": left alone");
    if (!volume)
        return mountPoint + QStringLiteral(" has no volume of its own mounted") + leftAlone;
    if (volume->image.isEmpty())
        return mountPoint + QStringLiteral(" is ") + volume->device + QStringLiteral(", not the disk image ") + image + leftAlone;
    const QString expected = diskImageFile(image);
    if (expected.isEmpty() || diskImageFile(volume->image) != expected)
        return mountPoint + QStringLiteral(" is ") + volume->device + QStringLiteral(" of ") + volume->image
               + QStringLiteral(", not the disk image ") + image + leftAlone;
    return std::nullopt;
}

} // namespace

std::optional<QString> DiskImages::unavailable()
{
    return attachesAsRoot() ? LoopMounts::unavailable() : UDisks2Images::unavailable();
}

DiskImages::Outcome DiskImages::attach(const QString &image, const QString &mountPoint, bool readOnly)
{
    if (const auto reason = unavailable())
        return {std::nullopt, *reason};
    if (!QFileInfo::exists(image))
        return {std::nullopt, QStringLiteral("no disk image at ") + image};
    return attachesAsRoot() ? LoopMounts::attach(image, mountPoint, readOnly) : UDisks2Images::attach(image, readOnly);
}

std::optional<QString> DiskImages::notAttachedFrom(const QString &mountPoint, const QString &image)
{
    return notTheDiskImage(mountPoint, image, mountedVolumeAt(Volumes::resolved(mountPoint)));
}

std::optional<QString> DiskImages::detach(const QString &mountPoint, const QString &image)
{
    if (const auto reason = unavailable())
        return reason;
    const QString canonical = Volumes::resolved(mountPoint);
    const std::optional<Volume> volume = mountedVolumeAt(canonical);
    if (const auto refusal = notTheDiskImage(mountPoint, image, volume))
        return QStringLiteral("couldn't detach ") + *refusal;
    return attachesAsRoot() ? LoopMounts::detach(canonical) : UDisks2Images::detach(*volume);
}
