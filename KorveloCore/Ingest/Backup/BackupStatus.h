#pragma once

#include "KorveloCore/Ingest/Backup/BackupDriveState.h"

#include <QString>

#include <optional>

// One backup drive's state as the one line the main window's status line and navigator
// rows show.
namespace BackupStatus {

struct Line
{
    QString text;
    bool upToDate = false; // neither photos nor changes wait
    friend bool operator==(const Line &, const Line &) = default;
};

// The line for a drive called `name` (BackupQueue::driveName). `timeLeft` is the queue's
// estimate for the running backup, shown only while photos copy. Counts carry the
// user's digit grouping.
Line line(const BackupDriveState &state, const QString &name, const std::optional<QString> &timeLeft);

// The same for the drive mounted at `drive`, with the shared queue's estimate.
Line line(const BackupDriveState &state, const QString &drive);

} // namespace BackupStatus
