#pragma once

#include "Platform/Drives/Drive.h"

#include <QString>

// Where the drive a folder was chosen on is now (Volumes::locate): a copyable value.
struct DriveLocation
{
    enum class Found {
        here,     // mounted, at `mountPoint`: where it was chosen, or elsewhere now
        away,     // mounted nowhere: unplugged
        another,  // a drive with another mark, or another UUID, at its mount point
        unmarked, // a drive at its mount point lacks the mark it was given (removed since)
    };

    Found found = Found::away;
    // Where the drive is mounted when `here`; else where it was expected.
    QString mountPoint;

    bool isHere() const { return found == Found::here; }

    // Why nothing is written for `expected` now, in the words of the run's log and the
    // backup's failures: "Waiting for drive NAME: ...". Empty when the drive is here.
    QString problem(const Drive &expected) const;

    friend bool operator==(const DriveLocation &, const DriveLocation &) = default;
};
