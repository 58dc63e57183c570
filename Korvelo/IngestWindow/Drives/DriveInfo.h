#pragma once

#include "Platform/Drives/UdevProperties.h"

#include <QString>

#include <optional>

// The kinds of drive the ingest windows picture next to a place.
enum class DriveKind {
    mac,      // this computer's own storage, or a place not on a separate drive
    sanDisk,  // a SanDisk portable SSD
    external, // any other drive
    card,     // a memory card
};

// Which kind of drive holds a place, judged once per drive from what udev recorded about
// its block device and remembered for the life of the process (a different drive later
// mounted at the same folder keeps the first one's kind).
//
// Thread safety: kind() may run on any thread; the cache is locked only around lookups,
// never during the slow read of the device's records.
namespace DriveInfo {

// `card`: the caller knows the place is a memory card.
DriveKind kind(const QString &path, bool card);

// The rules alone: a fixed disk not on USB is this computer's; "sandisk" in the vendor
// or model, or a drive named "Extreme SSD…" or "Extreme Pro…", is the SanDisk SSD; any
// other drive is external. Without a device record the name alone decides.
DriveKind judge(const std::optional<UdevProperties::Device> &device, const QString &driveName);

} // namespace DriveInfo
