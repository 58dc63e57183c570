#pragma once

#include "KorveloCore/Ingest/Backup/BackupJob.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Threads/SerialQueue.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class FileEvents;

// Keeps the backup folder of every project that has one in step with what changes in the
// project after the ingest: sidecars, TIFF and PSD files, and everything in Selects and
// FINALS folders (the ingest backs up the camera files itself). Changed files become
// mirror jobs of the shared backup queue (BackupQueue::shared()), which copies them once
// the backup drive is there. Deletions are never mirrored: the backup keeps every file.
//
// Each watched project has a recursive inotify watch (FileEvents) whose changes are
// gathered for two seconds, so a burst of saves reaches the queue as one add(). Whenever a
// project is asked to be watched, its whole folder is walked once ("caught up"), after the
// watch is in place, so nothing written meanwhile is missed: this is how changes made while
// the backup drive was away, or lost to a queue overflow or the kernel's watch limit,
// reach the backup.
//
// Threads: watch() may be called from any thread; watchAll(), setLeftOut() and stopAll()
// too; end() from the main thread. The watches themselves live on the main thread. Their
// batches, watchAll()'s loop and every catch-up run one at a time on the serial queue
// "korvelo.project-watch", which never waits for a copy. `m_lock` guards the table of
// watches only, and is never held while a watch is made or dropped, files are read or jobs
// are queued.
class ProjectWatch : public QObject
{
public:
    // The folders the user left out of watching: standardized project folders, sorted.
    static inline const QString leftOutKey = QStringLiteral("unwatchedProjects");
    static constexpr int latencyMilliseconds = 2000;

    struct Options
    {
        int latency = latencyMilliseconds;
        // Told, on the watch's queue, of the jobs made from each batch of changes (none
        // when no file needed a copy), so tests can tell a batch was handled.
        std::function<void(const QList<BackupJob> &)> batchHandled;
    };

    // The process-wide watch, made on first use; it lives until the process ends, and its
    // work ends with the application (end()).
    static ProjectWatch &shared();

    // Lives on the main thread, whichever thread made it. Tests make watches of their own.
    ProjectWatch();
    explicit ProjectWatch(Options options);
    // Main thread. Drops every watch, then waits for the queue's work to end.
    ~ProjectWatch() override;

    // Watches every listed project that is not delivered, in ProjectStore::all()'s order,
    // on the watch's queue; returns at once. At launch, after each mount and whenever the
    // register of projects changes.
    void watchAll();
    // Starts watching a project that has a backup, exists and is not left out (once, however
    // often it is called), and catches it up.
    void watch(const Project &project);
    // Leaving out drops the project's watch; including it again watches and catches it up.
    void setLeftOut(const Project &project, bool leftOut);
    void stopAll();
    // Drops every watch, ends the work under way at its next file and returns once the queue
    // is idle; from then on nothing is watched and the queue runs nothing more. At quit: the
    // work reads the register of projects and the settings, which the exit handlers destroy.
    void end();

    static QSet<QString> leftOut();

    // Whether a file is of a kind that is mirrored: not hidden nor "Thumbs.db", and inside
    // a Selects or "FINALS" folder or a sidecar, TIFF or Photoshop file.
    static bool isMirrored(const QString &path);
    // The mirror job that brings `file`'s copy under `backup` up to date; none when the file
    // is not a regular file, lies outside the project or inside the backup folder, the
    // backup's drive is away, or the copy has the same size and is no older.
    static std::optional<BackupJob> job(const QString &file, const QString &project, const QString &backup);

    // The standardized folders of the projects watched now.
    QStringList watchedFolders() const;
    // Main thread: waits until every watch asked for so far is in place and caught up.
    void settle();

private:
    struct Watched
    {
        QString folder;
        QString backup;
        FileEvents *events = nullptr; // made on the main thread, after the entry is stored
    };

    static QString keyOf(const Project &project);
    static void storeLeftOut(const QSet<QString> &folders);

    void arm(const QString &key, const QString &backup);
    FileEvents *makeEvents(const QString &key);
    void drop(const QString &key);
    void catchUpAgain(const QString &key);
    void catchUp(const QString &folder, const QString &backup);
    void runCatchUp(const QString &folder, const QString &backup) const;
    // Queues `block` on the watch's queue, to run unless the watch has ended by then.
    void enqueue(std::function<void()> block);
    void changed(const QStringList &paths) const;
    static void add(const QList<BackupJob> &jobs);

    const Options m_options;
    mutable std::mutex m_lock;
    QHash<QString, Watched> m_watched;
    QSet<QString> m_catchUpsQueued; // by overflows and the watch limit, not yet started
    std::atomic<int> m_arming{0};
    std::atomic<bool> m_ended{false};
    // Declared last: destroyed first, so queued work ends while the table still exists.
    SerialQueue m_work{QStringLiteral("korvelo.project-watch")};
};
