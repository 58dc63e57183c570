#pragma once

#include "Platform/Drives/Drive.h"
#include "Platform/Drives/DriveLocation.h"
#include "Platform/Drives/FileSystemIds.h"
#include "Platform/Drives/MountTable.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <mutex>
#include <optional>

class Defaults;
class QSocketNotifier;

// Where files live among the mounted file systems, and word of drives coming and going,
// from the kernel's mount table (/proc/self/mountinfo). A drive is known by the mount
// that holds a path, wherever it is mounted (a desktop's /media/$USER, an fstab line for
// /srv/backup, a bind mount anywhere), never by the path's text; and a drive that was
// remembered for a folder is still known while it is unplugged.
//
// Thread safety: the queries may be called from any thread and always see the current
// table (a mount made a moment ago counts). The signals are emitted on the main thread.
class Volumes : public QObject
{
    Q_OBJECT

public:
    // The settings key of the remembered drives: a dictionary from a folder's path to its
    // drive's stored form (Drive::toStored).
    static inline const QString rememberedDrivesKey = QStringLiteral("rememberedDrives");

    // The process-wide instance, remembering drives in Defaults::standard().
    static Volumes &shared();

    // Reads the table and watches it. Lives on the main thread, whichever thread made it.
    // Remembers drives in a store of its own in memory, or in `settings`.
    explicit Volumes(QObject *parent = nullptr);
    explicit Volumes(Defaults &settings, QObject *parent = nullptr);
    ~Volumes() override;

    QList<MountTable::Entry> mounts() const;
    // The mount point of the file system that holds `path` (which need not exist: its
    // nearest existing folder decides), compared by canonical path. Empty when the table
    // can't be read.
    QString mountPoint(const QString &path) const;
    // The canonical form of a path that need not exist: its nearest existing folder made
    // canonical (links and "..") with the missing rest appended.
    static QString resolved(const QString &path);
    // Whether `path` is itself a mount point.
    bool isMountPoint(const QString &path) const;
    // Whether the drive whose root folder is `driveRoot` is connected: the folder must be
    // a mount point; a folder of that name left on the system disk does not count.
    bool isMounted(const QString &driveRoot) const;

    // The drive of `path`, which need not exist (its nearest existing folder is made
    // canonical, the rest appended):
    //  - the mount whose mount point is the path or its closest folder (the longest; the
    //    latest of equals), `mounted` true, with the file system's UUID and label when it
    //    is a whole block device;
    //  - but when a drive remembered for some folder (rememberDriveOf) has a mount point
    //    closer still, that drive, `mounted` false: it is unplugged, and the path is on
    //    it, not on the empty folder its mount point left behind on the disk beneath;
    //  - an empty mount point, not mounted, when no mount holds the path (the table
    //    can't be read).
    // The one answer to "which drive, and is it there" for every caller.
    Drive drive(const QString &path) const;
    // The remembered drive (rememberDriveOf) whose mount point holds `path` most closely,
    // plugged in or not (read back as unplugged); none when no remembered drive holds it.
    std::optional<Drive> rememberedDrive(const QString &path) const;
    // Remembers the drive that holds `folder` now, under the folder, in the settings, so
    // the folder's paths keep their drive while it is unplugged. Called whenever the
    // program is given a folder to write to on its own (a backup folder, a destination).
    // A mounted drive other than the system disk is given its mark (DriveIdentity) when
    // it has none, and is remembered with it and its UUID. A folder on the system disk
    // ("/") forgets what was remembered for it; a folder
    // whose remembered drive is unplugged, or stands where another drive is mounted now,
    // keeps that drive.
    void rememberDriveOf(const QString &folder);

    // The drive that writes to `path` must reach, `mounted` as drive() says: the drive
    // remembered for it, with the mark it was given; else the drive that holds it, with
    // the mark it carries. What keeps a drive's folder from being filled on the disk
    // beneath it is the folder's own mark (DestinationFolder), never the path's text.
    Drive destinationDrive(const QString &path) const;
    // Where `expected` is mounted now. A drive with a mark is the mount that carries the
    // mark (its own mount point first, then any local mount: a drive mounted elsewhere is
    // followed); with a UUID only, the mount of that UUID; with neither, whatever is
    // mounted at its mount point. The system disk is always here. A stat and a small
    // file's read per mount looked at: callers ask once per batch of copies.
    DriveLocation locate(const Drive &expected) const;
    // Whether what is written to `path` now reaches the drive it belongs to:
    // locate(destinationDrive(path)).
    bool destinationReachable(const QString &path) const;

    // Whether a search for a drive mounted elsewhere looks at `entry`: not the system
    // disk, a network share (reading a file at its root may hang on a server that is
    // away) or a kernel's virtual file system.
    static bool mayHoldDrives(const MountTable::Entry &entry);

    // Bytes an unprivileged user may still write on the file system holding `path`, or
    // nullopt when it can't be asked (the path is missing).
    static std::optional<qint64> freeSpace(const QString &path);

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
    Volumes(Defaults *settings, QObject *parent);
    QList<MountTable::Entry> table() const;
    QList<Drive> remembered() const;
    std::optional<Drive> rememberedHolding(const QString &place) const;
    Drive mountedDrive(const MountTable::Entry &entry) const;
    bool carries(const MountTable::Entry &entry, const Drive &expected) const;
    void startWatching();
    void announceChanges();

    Defaults &m_settings;      // where drives are remembered; a child when made here
    std::mutex m_rememberLock; // held while the remembered drives are rewritten

    mutable std::mutex m_mutex; // guards the members below
    int m_queryFile = -1;       // polled before each query: the kernel flags it on change
    mutable QList<MountTable::Entry> m_realTable;
    std::optional<QList<MountTable::Entry>> m_fakeTable;
    // The UUID and label by device, looked up when first asked; forgotten when the table
    // changes, since a device may then hold another file system.
    mutable QHash<QString, FileSystemIds::Ids> m_ids;

    int m_watchFile = -1;
    // Main thread only.
    QSocketNotifier *m_watch = nullptr;
    QStringList m_announced; // the mount points the signals last reported
};
