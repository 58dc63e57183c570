#pragma once

#include "Platform/Files/FileEvents.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FolderJournal;

// Watches a set of folders for photo and video files that appear, change, move or go away,
// and tells its owner which files were touched. It knows nothing of its owners' rules (no
// time filter, no coalescing beyond the half-second gathering of a burst).
//
// The kernel keeps no history of file events, so a hidden sheet tab keeps a Mark instead:
// a listing of the watched folders taken when the tab is left, and a journal of the files
// touched in them since. Watching again from that mark reports what differs from it as the
// first batch, then watches.
//
// Main thread only; onChange is called on the main thread.
class SheetWatch : public QObject
{
    Q_OBJECT

public:
    // What a file looked like when a mark was taken.
    struct FileState {
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds since the epoch
        quint64 inode = 0;
        bool operator==(const FileState &) const = default;
    };

    // One file of a folder's listing, by its name's bytes: text and full paths are made
    // only for the files that differ.
    struct ListedFile {
        std::string name;
        FileState state;
    };
    // A folder's files of interest, ordered by name bytes, so two listings are compared in
    // one walk.
    using Listing = std::vector<ListedFile>;

    // A folder's own change time (nanoseconds since the epoch) and inode when it was
    // listed. Adding, removing or renaming an entry changes the folder's change time, so
    // while both are the same its names are too.
    struct FolderStamp {
        qint64 changed = 0;
        quint64 inode = 0;
        bool operator==(const FolderStamp &) const = default;
    };

    // A listing of the files of interest in some folders.
    struct Mark {
        QHash<QString, Listing> folders;
        // The stamps of the listed folders that can vouch for their names: those on a
        // local file system that keeps folder times to the nanosecond, last changed well
        // before the listing began (a change within the same clock tick after the listing
        // would leave the time as it was).
        QHash<QString, FolderStamp> stamps;
        bool recursive = false; // whether the folders beneath were listed too
        // The files touched since the listing, heard while the mark waits: of a folder its
        // stamp vouches for, only those are examined again. Without it, all are.
        std::shared_ptr<FolderJournal> journal;

        // Lists `folders` (normalised paths) and, when `recursive`, the folders beneath.
        // A folder that is missing, unreadable or vanishes mid-listing lists as empty;
        // names that are not valid UTF-8 are left out.
        static Mark of(const QStringList &folders, bool recursive);
        // The same listing, taking the names of each folder whose stamp still matches
        // `earlier`'s from it instead of reading the folder: only those files (only the
        // ones its journal heard of, when it heard all of the folder) are examined again
        // for changes of size, date or inode. An earlier mark listed with the other
        // recursive flag vouches for nothing.
        static Mark after(const Mark &earlier, const QStringList &folders, bool recursive);
        // The files that were added, removed or changed between this and `later`.
        QSet<QString> differences(const Mark &later) const;
        // Every listed file's path.
        QSet<QString> paths() const;
    };

    explicit SheetWatch(QObject *parent = nullptr);

    // Called once per batch with the touched files of interest, never with an empty set.
    std::function<void(const QSet<QString> &)> onChange;

    // Starts, restarts or ends the watching. Each folder is normalised (symbolic links
    // resolved, "." and ".." removed). Without `since`, the same folders and flag keep the
    // running watch as it is. With `since`, the files that differ from the mark are reported
    // first (asynchronously, as any batch).
    void watch(const QStringList &folders, bool recursive, const std::optional<Mark> &since = std::nullopt);
    // Stops watching and forgets the folders; the recursive flag keeps its value.
    void stop();
    // A listing of the watched folders now, with a journal of what is touched in them from
    // now on, to watch from later.
    Mark mark() const;

    QStringList folders() const { return m_folders; }
    bool isWatching() const { return m_watching; }
    // Milliseconds since the newest file event reported so far, or none before the first.
    std::optional<qint64> msSinceNewestEvent() const { return m_events.msSinceNewestEvent(); }

    // The file-name test: a visible photo or video file of a kind the sheet shows (its
    // lower-cased extension that of a RAW, JPEG-family or other image, a video or a
    // 360-degree recording; not hidden, not a "~" temporary).
    static bool isOfInterest(const QString &path);
    // The same test on a name's bytes, which allocates nothing: a listing makes it for
    // every entry of a folder.
    static bool isOfInterestName(const char *name);

private:
    void report(const QStringList &paths);
    void relist();
    bool isInside(const QString &folder) const;
    void deliver(const QSet<QString> &files);

    FileEvents m_events;
    QStringList m_folders;
    bool m_recursive = false;
    bool m_watching = false;
    // The listing the last comparison was made with; overflow compares a fresh one with it.
    std::optional<Mark> m_baseline;
    quint64 m_generation = 0; // a first batch queued for an earlier watch is dropped
};
