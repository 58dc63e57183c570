#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// What udev recorded about the block device of a mounted file system: the properties
// in its database (/run/udev/data/b<major>:<minor>, "E:KEY=value" lines) and the kernel's
// "removable" flag of the whole disk in sysfs. Read from files rather than through
// libudev, so the parser can be tested with recorded databases.
//
// Thread safety: reentrant; reads files only.
namespace UdevProperties {

struct Device
{
    QHash<QString, QString> properties; // "ID_VENDOR" → "SanDisk"
    bool removable = false;
};

// The "E:" lines of a udev database file; other lines and malformed ones are skipped.
QHash<QString, QString> parse(const QByteArray &database);

// The device holding the file system mounted at `mountPoint`; none for a file system
// without a block device (tmpfs, a network share) or when udev keeps no record of it.
std::optional<Device> ofMount(const QString &mountPoint);

} // namespace UdevProperties
