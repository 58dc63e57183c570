#pragma once

#include <QByteArray>

#include <optional>

// What the process costs the machine in memory: its resident anonymous memory plus what of
// it went to swap ("RssAnon" and "VmSwap" of /proc/self/status). File-backed pages are left
// out: the kernel drops them at will, so they would make a leak look like a cache and a
// mapped library look like a leak.
namespace MemoryFootprint {

// The footprint now, in bytes; none when the kernel's report can't be read.
std::optional<qint64> current();

// The footprint a /proc/<pid>/status text reports; none when it lacks "RssAnon".
std::optional<qint64> fromStatus(const QByteArray &status);

} // namespace MemoryFootprint
