#pragma once

#include <QDateTime>

#include <optional>

// The backup state of one drive, as the windows show it. A value, compared field by field.
struct BackupDriveState
{
    int photos = 0;         // pending photo jobs whose target is on the drive
    int changes = 0;        // pending change jobs on the drive
    int failedPhotos = 0;   // photo jobs on the drive that failed since the last retry
    int failedChanges = 0;  // change jobs on the drive that failed since the last retry
    bool connected = true;  // the drive is mounted (the system disk always is)
    bool full = false;      // a copy failed for want of space and no room was seen since
    std::optional<QDateTime> lastBackedUp;  // the last successful copy in this run

    bool upToDate() const { return photos == 0 && changes == 0; }

    friend bool operator==(const BackupDriveState &, const BackupDriveState &) = default;
};
