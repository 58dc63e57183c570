#pragma once

#include <QString>

#include <optional>

// The UUID and label of a block device's file system, as udev lists them in
// /dev/disk/by-uuid and /dev/disk/by-label (links named after the value, pointing at
// the device). Read from there rather than from the file system, which needs
// privileges and a parser per file system type.
namespace FileSystemIds {

struct Ids
{
    std::optional<QString> uuid;
    std::optional<QString> label;
    friend bool operator==(const Ids &, const Ids &) = default;
};

// The ids of `device` ("/dev/sdb1", "/dev/mapper/backup"; links are followed), looked up
// below `folder`. None for a source that is not a device file ("tmpfs", a network share)
// or that udev does not list.
Ids of(const QString &device, const QString &folder = QStringLiteral("/dev/disk"));

// A name as udev writes it in those folders: bytes outside the safe set are written
// "\xNN" ("My\x20Drive"). Gives the label as text, taken as UTF-8.
QString decodedName(const QString &linkName);

} // namespace FileSystemIds
