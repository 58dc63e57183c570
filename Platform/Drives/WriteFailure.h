#pragma once

#include <QString>

// Why a write failed, in words a photographer can act on. A file system says "No such
// file or directory" for a drive that was pulled, for a folder that could not be made on
// a read-only or full drive, and for a folder that is really missing: the cause is found
// by looking at the drive and the folders where the write was going.
namespace WriteFailure {

// The cause of `error` (an errno value) from writing `path`, an absolute path:
//  - "the drive was unplugged" when the drive the path belongs to is away, or another
//    drive stands in its place (Volumes::destinationReachable), or for ENODEV;
//  - for a path below a missing folder: the file system's own words for a read-only or
//    full file system holding the nearest folder that exists, else "the folder F doesn't
//    exist", naming the first missing one;
//  - otherwise strerror's words in the C locale (SystemError).
QString cause(const QString &path, int error);

} // namespace WriteFailure
