#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class QSocketNotifier;
class QTimer;

// The kernel's word of changes in folders (inotify), for callers that keep a view of a
// folder's contents current. One inotify instance per object; events are read on the main
// thread from a QSocketNotifier and handed on in batches.
//
// inotify watches one folder per watch and keeps no history, so:
//  - a recursive watch adds a watch for every folder beneath, and for every folder that
//    appears later; a folder that appears is listed as its watch is added, and what is
//    already inside is reported, so files made before the watch was in place are not missed;
//  - a queue overflow loses events: `overflowed` says so, and callers re-list;
//  - a folder past the kernel's watch limit (max_user_watches) stays unwatched: it is
//    logged once and reported with `unwatched`.
// Names that are not valid UTF-8 are never reported: no QString can name them again.
//
// Main thread only; signals are emitted on the main thread.
class FileEvents : public QObject
{
    Q_OBJECT

public:
    // What counts as a change.
    enum class Scope {
        // A folder's entries: names created, deleted or moved in or out, and the watched
        // folder itself deleted or moved. Files written in place are not reported.
        Entries,
        // As Entries, plus files written (closed after writing) or given new attributes.
        Contents,
    };

    explicit FileEvents(Scope scope, QObject *parent = nullptr);
    ~FileEvents() override;

    // Makes the watched set equal `folders` (absolute paths, taken as given), each with the
    // folders beneath when `recursive`. Watches of folders still wanted are kept, so no
    // event is lost across a call. Folders that can't be watched (missing, unreadable, past
    // the limit) are left out.
    void watch(const QStringList &folders, bool recursive);
    // Drops every watch.
    void stop();

    // How long touched paths are gathered before `changed` is emitted; 0 (the default)
    // emits once per read of the kernel's queue.
    void setLatency(int milliseconds);
    // Milliseconds since the newest event of the batches emitted so far was read, or none
    // before the first: callers that wait for a burst to settle count from the event, not
    // from its delivery, which the latency holds back.
    std::optional<qint64> msSinceNewestEvent() const;
    // Reads what the kernel has queued and emits it at once, whatever the latency: for a
    // caller that must know every change made up to this moment without waiting for the
    // event loop.
    void catchUp();

    // The folders given to watch() that are watched now (a deleted one drops out).
    QStringList folders() const;
    // Every folder with a watch of its own, the ones beneath recursive folders included.
    QStringList watchedFolders() const;

signals:
    // The paths of the entries touched since the last batch, each once.
    void changed(const QStringList &paths);
    // A watched folder was itself deleted or moved away; its watch is gone.
    void folderGone(const QString &folder);
    // The kernel's queue overflowed and events were lost: re-list the folders.
    void overflowed();
    // `folder` could not be watched because the kernel's watch limit was reached.
    void unwatched(const QString &folder);

private:
    struct Watch {
        QString path;
        QString root; // the folder given to watch() it serves
    };

    quint32 mask() const;
    bool addWatch(const QString &path, const QString &root);
    void renewRoot(const QString &root);
    void addTree(const QString &path, const QString &root, bool reportContents);
    void removeWatch(int descriptor);
    void forget(int descriptor);
    void removeWatchesOf(const QString &root);
    void removeWatchesUnder(const QString &path);
    void readEvents();
    void handle(int descriptor, quint32 mask, const QByteArray &name);
    void touch(const QString &path);
    void flush();

    Scope m_scope;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_flushTimer = nullptr;
    QHash<int, Watch> m_watches;
    QHash<QString, int> m_byPath;
    QHash<QString, bool> m_roots; // folder given to watch() → recursive
    QSet<QString> m_loggedAtLimit;
    QStringList m_pending;
    QSet<QString> m_pendingSet;
    QElapsedTimer m_newestEvent; // restarted by every touched path
};
