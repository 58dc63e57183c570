#pragma once

#include "Korvelo/Navigator/SidebarNode.h"
#include "Platform/Drives/MountTable.h"

#include <QList>
#include <QStringList>

class Volumes;

// The roots of the navigator's folder tree: "/" titled with the system disk's name, the
// removable drives and camera cards in the order they were mounted, then the user's Desktop, Documents,
// Downloads and Pictures folders that exist. The roots are never sorted.
namespace FolderRoots {

struct Places {
    QString systemDiskName;
    QStringList drives;     // mount points, in mount order
    QStringList homePlaces; // existing folders, in the order shown
};

// What the machine has now.
Places current(const Volumes &volumes);

// The mount points of `mounts` (in table order) that are drives the user plugs in: a
// device the kernel marks removable, or a mount in the desktop's /media and /run/media.
// A folder mounted over twice is listed once.
QStringList removableDrives(const QList<MountTable::Entry> &mounts);

// The drives the navigator shows, in table order: the removable ones, and every mounted
// camera card wherever it is mounted (a card mounted under /srv or /tmp is offered by the
// ingest, so it is shown here too). Looks into the local drives that aren't removable;
// a kernel's or a server's file system is never taken for a card.
QStringList shownDrives(const QList<MountTable::Entry> &mounts);

// The roots for `places`, reusing the node of `keeping` that has the same path, so an
// unchanged root keeps its expansion and listing.
QList<SidebarNode::Ptr> findRoots(const QList<SidebarNode::Ptr> &keeping, const Places &places);

} // namespace FolderRoots
