#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Deletes what the program leaves in its support folder once it has grown old or belongs
// to a photo folder that no longer exists: fingerprint caches, one-time safety copies of
// files whose metadata changed, and thumbnails. Runs on one background thread and takes
// no lock; every file-system error is absorbed and the run never stops early.
namespace Housekeeping {

struct Result
{
    qint64 caches = 0;       // fingerprint cache files removed
    qint64 safetyCopies = 0; // sidecar safety copies removed
    qint64 thumbnails = 0;   // thumbnail files removed
    qint64 leftovers = 0;    // hidden temporaries a crash left behind, removed
    qint64 bytes = 0;        // freed by all of them
    friend bool operator==(const Result &, const Result &) = default;
};

// The file beside a photo folder's cache that names the folder, so a run can tell whose
// cache it is: the cache's stem with "folder".
QString folderNote(const QString &cacheFile);

// The keep time in seconds from "cacheKeepDays": 183 days when absent or not an integer,
// n days for n of 1 or more, none (nothing removed for age alone) for 0 or less.
std::optional<qint64> keepFor();

// Whether a photo folder is gone: nothing exists at its path, and the drive it lies on is
// connected. A folder on a removable drive that is not mounted is unplugged, never gone.
bool gone(const QString &folder);

// One run over `support`; thumbnails are trimmed only when `support` is the program's own
// support folder. In every folder the run visits (the caches' folder, the safety copies'
// folders and the photo folders whose caches stay) it removes our hidden temporaries
// (Leftovers) last modified more than a day before `now`: a younger one may still be
// being written by another process.
Result tidy(const QString &support, const QDateTime &now, std::optional<qint64> keepFor);

// At launch: when "housekeepingLast" is more than a day old (or absent, not a date, or
// later than `now`, as after the clock was set back), stores `now`
// there first, so a run that stops half-way is not repeated the same day, and starts a
// run over the program's support folder on a background thread. Gives whether it did.
bool startIfDue(const QDateTime &now);

// At quit: ends the run startIfDue() started after the file it is at, and waits for it,
// so no run is still at work while the process tears its globals down. "housekeepingLast"
// already holds the run's start, so the rest waits a day, as for any run that stopped.
// Main thread.
void stop();

} // namespace Housekeeping
