#include "Platform/Drives/FileSystemId.h"

#include "Platform/Drives/Volumes.h"

#include <QFile>

#include <blkid/blkid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace FileSystemId {

namespace {

// udev's record of the device, where udev runs: readable by every user.
std::optional<QString> fromUdev(dev_t device)
{
    QFile record(QStringLiteral("/run/udev/data/b%1:%2").arg(major(device)).arg(minor(device)));
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray prefix = "E:ID_FS_UUID=";
    for (const QByteArray &line : record.readAll().split('\n')) {
        if (line.startsWith(prefix) && line.size() > prefix.size())
            return QString::fromUtf8(line.sliced(prefix.size()));
    }
    return std::nullopt;
}

// The superblock of the device file `name` as libblkid reads it: needs read access to
// the device.
std::optional<QString> probed(const char *name)
{
    std::optional<QString> uuid;
    if (blkid_probe probe = blkid_new_probe_from_filename(name)) {
        blkid_probe_enable_superblocks(probe, 1);
        blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID);
        const char *value = nullptr;
        if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "UUID", &value, nullptr) == 0 && value)
            uuid = QString::fromUtf8(value);
        blkid_free_probe(probe);
    }
    return uuid;
}

// The device file a mount without a device of its own (`device`) reads, where it names one.
std::optional<QString> deviceRead(dev_t device)
{
    const QString number = QStringLiteral("%1:%2").arg(major(device)).arg(minor(device));
    for (const MountTable::Entry &entry : Volumes::shared().mounts()) {
        if (entry.device == number && entry.source.startsWith(QLatin1String("/dev/")))
            return entry.source;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> ofFolder(int folder)
{
    struct stat info;
    if (::fstat(folder, &info) != 0)
        return std::nullopt;
    // Device major 0 is the kernel's for file systems without a block device of their
    // own; a FUSE driver of a disk (FAT, exFAT) names the device it reads as its source.
    if (major(info.st_dev) == 0) {
        const std::optional<QString> device = deviceRead(info.st_dev);
        return device ? probed(QFile::encodeName(*device)) : std::nullopt;
    }
    if (std::optional<QString> uuid = fromUdev(info.st_dev))
        return uuid;
    char *name = blkid_devno_to_devname(info.st_dev);
    if (!name)
        return std::nullopt;
    std::optional<QString> uuid = probed(name);
    ::free(name);
    return uuid;
}

} // namespace FileSystemId
