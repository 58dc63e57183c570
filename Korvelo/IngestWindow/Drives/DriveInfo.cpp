/*
 * Finds the drive that holds a path, judges its kind from the device record and the drive's name,
 * and remembers the answer by mount point. The rules in judge touch no shared state; only kind
 * uses the cache.
 */
#include "Korvelo/IngestWindow/Drives/DriveInfo.h"

#include "Platform/Drives/Volumes.h"

#include <QHash>

#include <mutex>

namespace {

std::mutex kindsLock;
QHash<QString, DriveKind> kinds; // by mount point, guarded by kindsLock

QString property(const UdevProperties::Device &device, const QString &key)
{
    return device.properties.value(key).trimmed();
}

DriveKind look(const Drive &drive)
{
    return DriveInfo::judge(UdevProperties::ofMount(drive.mountPoint), drive.name());
}

} // namespace

DriveKind DriveInfo::judge(const std::optional<UdevProperties::Device> &device, const QString &driveName)
{
    if (device) {
        const QString bus = property(*device, QStringLiteral("ID_BUS"));
        // This test comes before the names, so a fixed disk inside the computer is never pictured
        // as the portable SSD, whatever its maker.
        if (!device->removable && bus != QLatin1String("usb"))
            return DriveKind::mac;
        const QString maker = property(*device, QStringLiteral("ID_VENDOR")) + u' ' + property(*device, QStringLiteral("ID_MODEL"));
        if (maker.contains(QLatin1String("sandisk"), Qt::CaseInsensitive))
            return DriveKind::sanDisk;
    }
    // Also reached when there is a record but its vendor and model don't match.
    if (driveName.startsWith(QLatin1String("Extreme SSD")) || driveName.startsWith(QLatin1String("Extreme Pro")))
        return DriveKind::sanDisk;
    return DriveKind::external;
}

DriveKind DriveInfo::kind(const QString &path, bool card)
{
    if (card)
        return DriveKind::card;
    const Drive drive = Volumes::shared().drive(path);
    if (drive.mountPoint.isEmpty() || drive.mountPoint == QLatin1String("/"))
        return DriveKind::mac;
    {
        // The kind is copied out under the lock, and the lock ends with this block. Two threads
        // may therefore both judge a new drive; the later insert replaces the earlier one.
        const std::scoped_lock guard(kindsLock);
        const auto known = kinds.constFind(drive.mountPoint);
        if (known != kinds.constEnd())
            return *known;
    }
    const DriveKind found = look(drive);
    const std::scoped_lock guard(kindsLock);
    kinds.insert(drive.mountPoint, found);
    return found;
}
