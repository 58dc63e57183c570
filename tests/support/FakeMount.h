#pragma once

#include "Platform/Drives/MountTable.h"

#include <QString>

// One line of a made-up mount table, for Volumes::setFakeMounts.
inline MountTable::Entry fakeMount(const QString &mountPoint, const QString &fileSystemType)
{
    MountTable::Entry entry;
    entry.mountPoint = mountPoint;
    entry.fileSystemType = fileSystemType;
    return entry;
}
