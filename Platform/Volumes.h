#pragma once

#include "Platform/MountTable.h"

#include <QObject>
#include <QStringList>

#include <mutex>
#include <optional>

class QSocketNotifier;

// Where files live among the mounted file systems, and word of drives coming and going,
// from the kernel's mount table (/proc/self/mountinfo). Removable drives appear under
// /media/$USER, /run/media/$USER (udisks) and /mnt.
//
// Thread safety: the queries may be called from any thread and always see the current
// table (a mount made a moment ago counts). The signals are emitted on the main thread.
class Volumes : public QObject
{
    Q_OBJECT

public:
    // The process-wide instance.
    static Volumes &shared();

    // Reads the table and watches it. Lives on the main thread, whichever thread made it.
    explicit Volumes(QObject *parent = nullptr);
    ~Volumes() override;

    QList<MountTable::Entry> mounts() const;
    // The mount point of the file system that holds `path` (which need not exist: its
    // nearest existing folder decides), compared by canonical path. Empty when the table
    // can't be read.
    QString mountPoint(const QString &path) const;
    // Whether `path` is itself a mount point.
    bool isMountPoint(const QString &path) const;
    // Whether the drive whose root folder is `driveRoot` is connected: the folder must be
    // a mount point; a folder of that name left on the system disk does not count.
    bool isMounted(const QString &driveRoot) const;

    // Bytes an unprivileged user may still write on the file system holding `path`, or
    // nullopt when it can't be asked (the path is missing).
    static std::optional<qint64> freeSpace(const QString &path);
    // The folders under which removable drives are mounted for the current user.
    static QStringList removableLocations();
    // The root folder of the removable drive that a path lies on, decided by the path's
    // text alone ("/media/$USER/CARD/DCIM/100" → "/media/$USER/CARD"), so it also names
    // a drive that is unplugged. Nullopt for paths outside the removable locations.
    static std::optional<QString> driveRoot(const QString &path);
    // Whether a mount point is a removable drive's root.
    static bool isRemovableMount(const QString &mountPoint);

    // For tests: the queries and signals use `entries` instead of the kernel's table, so a
    // test can plug and unplug drives. Changing the fake table emits mounted/unmounted as
    // a real change would. Call on the main thread.
    void setFakeMounts(const QList<MountTable::Entry> &entries);
    // Back to the kernel's table.
    void useRealMounts();

signals:
    // A file system was attached at, or detached from, `mountPoint`.
    void mounted(const QString &mountPoint);
    void unmounted(const QString &mountPoint);

private:
    QList<MountTable::Entry> table() const;
    void startWatching();
    void announceChanges();

    mutable std::mutex m_mutex; // guards the members below
    int m_queryFile = -1;       // polled before each query: the kernel flags it on change
    mutable QList<MountTable::Entry> m_realTable;
    std::optional<QList<MountTable::Entry>> m_fakeTable;

    int m_watchFile = -1;
    // Main thread only.
    QSocketNotifier *m_watch = nullptr;
    QStringList m_announced; // the mount points the signals last reported
};
