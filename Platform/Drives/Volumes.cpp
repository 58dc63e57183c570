/*
 * Keeps the mount table current, announces mounts that come and go, and matches paths to mounted
 * or remembered drives. Queries go through table, which rereads the kernel's table when it has
 * changed or returns a fake one; a second descriptor drives the notifier behind the signals. Paths
 * are resolved before they are compared. Drives chosen earlier live in the settings, and locate
 * compares their recorded identity with what is mounted now. m_mutex guards the tables and the
 * cache of ids, and is released before signals are emitted or file systems read.
 */
#include "Platform/Drives/Volumes.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/DriveIdentity.h"
#include "Platform/Errors/PlatformLog.h"
#include "Platform/Errors/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

const char mountInfoPath[] = "/proc/self/mountinfo";

int openMountInfo()
{
    const int fd = ::open(mountInfoPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        qCWarning(lcPlatform) << "Can't read the mount table:" << SystemError::describe(errno);
    return fd;
}

QByteArray readFromStart(int fd)
{
    QByteArray bytes;
    // The table is produced anew by reading from the start; without the seek a second read would
    // continue at the old end.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return bytes;
        bytes.append(buffer, count);
    }
}

// The kernel flags an open mount table with POLLPRI (and POLLERR) once after each change
// to the mounts, and clears the flag in that same poll.
bool changedSinceLastPoll(int fd)
{
    pollfd entry{fd, POLLPRI, 0};
    // A timeout of 0 only asks and doesn't wait. As asking clears the flag, a caller that gets
    // true must reread the table or the change is lost to it.
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLPRI | POLLERR));
}

QStringList mountPoints(const QList<MountTable::Entry> &entries)
{
    QStringList points;
    // Several mounts can be stacked on one folder; it is listed once, so it counts as unmounted
    // only when the last of them is gone.
    for (const MountTable::Entry &entry : entries)
        if (!points.contains(entry.mountPoint))
            points.append(entry.mountPoint);
    return points;
}

} // namespace

bool Volumes::mayHoldDrives(const MountTable::Entry &entry)
{
    // Matched as prefixes: "nfs" also covers "nfs4" and "cgroup" covers "cgroup2". locate tests
    // this before looking for a drive's identity, so it doesn't search these mounts.
    static const QStringList skipped{QStringLiteral("nfs"),   QStringLiteral("cifs"),   QStringLiteral("smb"),
                                     QStringLiteral("fuse.sshfs"), QStringLiteral("9p"), QStringLiteral("ceph"),
                                     QStringLiteral("proc"),  QStringLiteral("sysfs"),  QStringLiteral("cgroup"),
                                     QStringLiteral("devpts"), QStringLiteral("autofs")};
    return entry.mountPoint != QLatin1String("/")
        && std::none_of(skipped.cbegin(), skipped.cend(),
                        [&](const QString &type) { return entry.fileSystemType.startsWith(type); });
}

Volumes &Volumes::shared()
{
    static Volumes *volumes = new Volumes(Defaults::standard()); // never destroyed: queries may come until exit
    return *volumes;
}

Volumes::Volumes(QObject *parent)
    : Volumes(nullptr, parent)
{
}

Volumes::Volumes(Defaults &settings, QObject *parent)
    : Volumes(&settings, parent)
{
}

Volumes::Volumes(Defaults *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings ? *settings : *new Defaults(this))
    , m_queryFile(openMountInfo())
    , m_watchFile(openMountInfo()) // opened now, so changes before the watch starts count
{
    if (m_queryFile >= 0)
        m_realTable = MountTable::parse(readFromStart(m_queryFile));
    // Mounts present at the start count as announced already; only later changes give signals.
    m_announced = mountPoints(m_realTable);

    QCoreApplication *application = QCoreApplication::instance();
    // The notifier needs a thread with an event loop, so an object first made on a worker moves to
    // the application's thread. Qt can't move an object that has a parent, hence the test.
    if (!parent && application && thread() != application->thread())
        moveToThread(application->thread());
    // Runs at once when the object belongs to the current thread, otherwise later from the event
    // loop of its new one, so the notifier is created in the thread that serves it.
    QMetaObject::invokeMethod(this, &Volumes::startWatching);
}

Volumes::~Volumes()
{
    // The notifier must go before its descriptor is closed, or it would go on watching a closed
    // number.
    delete m_watch;
    for (int fd : {m_queryFile, m_watchFile})
        if (fd >= 0)
            ::close(fd);
}

void Volumes::startWatching()
{
    if (m_watchFile < 0)
        return;
    // Exception is the notifier type that answers to POLLPRI, the flag the kernel raises on this
    // file.
    m_watch = new QSocketNotifier(m_watchFile, QSocketNotifier::Exception, this);
    connect(m_watch, &QSocketNotifier::activated, this, &Volumes::announceChanges);
}

QList<MountTable::Entry> Volumes::table() const
{
    std::scoped_lock lock(m_mutex);
    if (m_fakeTable)
        return *m_fakeTable;
    // The poll and the reread share one lock, so no other thread can see the flag already cleared
    // and still get the old table. The notifier polls its own descriptor and doesn't use up this
    // flag.
    if (m_queryFile >= 0 && changedSinceLastPoll(m_queryFile)) {
        m_realTable = MountTable::parse(readFromStart(m_queryFile));
        // Ids are cached by source, and after a change "/dev/sdb1" may be a different drive.
        m_ids.clear();
    }
    return m_realTable;
}

void Volumes::announceChanges()
{
    const QStringList now = mountPoints(table());
    // The new list is stored before the signals go out, so a slot that leads back here compares
    // with the current state. Points that vanished are announced before those that appeared.
    const QStringList before = std::exchange(m_announced, now);
    for (const QString &point : before)
        if (!now.contains(point))
            emit unmounted(point);
    for (const QString &point : now)
        if (!before.contains(point))
            emit mounted(point);
}

QList<MountTable::Entry> Volumes::mounts() const
{
    return table();
}

QString Volumes::mountPoint(const QString &path) const
{
    const QList<MountTable::Entry> entries = table();
    const MountTable::Entry *entry = MountTable::containing(entries, resolved(path));
    return entry ? entry->mountPoint : QString();
}

// Climbs to the closest existing ancestor, makes that canonical and puts the missing rest back. If
// only "/media/usb" exists, "/media/usb/a/b" collects "/b" and then "/a/b", so links in the
// existing part are resolved even for a folder whose drive is away.
QString Volumes::resolved(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // An empty path has no folder above it to climb to: it stays empty.
    while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString base = canonical.isEmpty() ? existing : canonical;
    // When the climb ends at the root, the rest already starts with a slash; joining both would
    // give "//media".
    return base == QStringLiteral("/") && !rest.isEmpty() ? rest : base + rest;
}

bool Volumes::isMountPoint(const QString &path) const
{
    return mountPoints(table()).contains(resolved(path));
}

bool Volumes::isMounted(const QString &driveRoot) const
{
    return isMountPoint(driveRoot);
}

QList<Drive> Volumes::remembered() const
{
    QList<Drive> drives;
    const QVariantMap stored = m_settings.dictionaryValue(rememberedDrivesKey).value_or(QVariantMap());
    for (const QVariant &value : stored) {
        if (const std::optional<Drive> drive = Drive::fromStored(value))
            drives.append(*drive);
    }
    return drives;
}

Drive Volumes::mountedDrive(const MountTable::Entry &entry) const
{
    Drive drive{entry.mountPoint, true, std::nullopt, std::nullopt};
    // A bind mount shows one folder of a file system, which the whole file system's
    // label would misname.
    if (entry.root != QLatin1String("/"))
        return drive;
    std::optional<FileSystemIds::Ids> ids;
    {
        // The lock is held for the lookup and again for the insertion, not between them. Two
        // threads may therefore both read the ids of one source, and the later result replaces the
        // earlier.
        std::scoped_lock lock(m_mutex);
        if (const auto known = m_ids.constFind(entry.source); known != m_ids.cend())
            ids = *known;
    }
    if (!ids) {
        ids = FileSystemIds::of(entry.source); // reads folders: not under the lock
        std::scoped_lock lock(m_mutex);
        m_ids.insert(entry.source, *ids);
    }
    drive.uuid = ids->uuid;
    drive.label = ids->label;
    return drive;
}

// The longest remembered mount point that holds the place wins. `place` must already be resolved,
// since holds compares plain text.
std::optional<Drive> Volumes::rememberedHolding(const QString &place) const
{
    std::optional<Drive> closest;
    for (const Drive &drive : remembered()) {
        if (MountTable::holds(drive.mountPoint, place) && (!closest || drive.mountPoint.size() > closest->mountPoint.size()))
            closest = drive;
    }
    return closest;
}

std::optional<Drive> Volumes::rememberedDrive(const QString &path) const
{
    return rememberedHolding(resolved(path));
}

Drive Volumes::drive(const QString &path) const
{
    const QString place = resolved(path);
    const QList<MountTable::Entry> entries = table();
    const MountTable::Entry *mount = MountTable::containing(entries, place);
    const std::optional<Drive> away = rememberedHolding(place);
    // Closer than any mount, a remembered drive's mount point is no mount point now.
    if (away && (!mount || away->mountPoint.size() > mount->mountPoint.size()))
        return *away;
    return mount ? mountedDrive(*mount) : Drive();
}

// Stores, under the resolved folder, the drive that holds it. A mounted drive is marked first so
// that it can be recognised later, unless another drive now sits at the remembered mount point.
// For a drive that is away, drive() returns the remembered record, and its identity carries over
// to this folder.
void Volumes::rememberDriveOf(const QString &folder)
{
    const QString place = resolved(folder);
    Drive found = drive(folder);
    const std::optional<Drive> before = rememberedHolding(place);
    const bool systemDisk = found.mountPoint.isEmpty() || found.mountPoint == QLatin1String("/");
    if (found.mounted && !systemDisk) {
        const DriveLocation remembered = before ? locate(*before) : DriveLocation{DriveLocation::Found::away, {}};
        if (before && before->mountPoint == found.mountPoint && remembered.found == DriveLocation::Found::another)
            found = *before; // not the chosen drive: the choice stands until made again on it
        else
            found.identity = DriveIdentity::mark(found.mountPoint);
    }
    // Covers reading, changing and writing back the whole dictionary; without it two threads could
    // each drop the other's entry. The drive is examined and marked before it is taken.
    const std::scoped_lock lock(m_rememberLock);
    QVariantMap stored = m_settings.dictionaryValue(rememberedDrivesKey).value_or(QVariantMap());
    // A folder on the system disk needs no drive, so an entry left from an earlier choice is
    // removed.
    if (systemDisk)
        stored.remove(place);
    else
        stored.insert(place, found.toStored());
    m_settings.setValue(rememberedDrivesKey, stored);
}

// Gives the drive that is expected at the path, not simply the one there. The remembered identity
// is kept and only `mounted` is taken from the present, so locate can tell when another drive has
// taken the same mount point.
Drive Volumes::destinationDrive(const QString &path) const
{
    const QString place = resolved(path);
    Drive found = drive(path);
    if (std::optional<Drive> remembered = rememberedHolding(place);
        remembered && remembered->mountPoint == found.mountPoint) {
        remembered->mounted = found.mounted;
        return *remembered;
    }
    if (found.mounted && found.mountPoint != QLatin1String("/"))
        found.identity = DriveIdentity::read(found.mountPoint);
    return found;
}

bool Volumes::carries(const MountTable::Entry &entry, const Drive &expected) const
{
    // A drive without a mark reads as none and so doesn't equal a recorded identity. The uuid
    // counts only when no identity was recorded; locate calls this only when one of the two is
    // set, so two missing uuids can't pass for a match.
    if (expected.identity)
        return DriveIdentity::read(entry.mountPoint) == expected.identity;
    return mountedDrive(entry).uuid == expected.uuid;
}

// Looks for the expected drive at its own mount point first, then at the other mounts, since a
// drive may come back under a different folder. Only when both fail does it tell apart an empty
// place, a drive whose mark is gone and a different drive.
DriveLocation Volumes::locate(const Drive &expected) const
{
    using Found = DriveLocation::Found;
    if (expected.mountPoint == QLatin1String("/"))
        return {Found::here, expected.mountPoint};
    const QList<MountTable::Entry> entries = table();
    // Searched from the end, because the latest mount on a folder hides the earlier ones.
    const auto atItsPlace = std::find_if(entries.crbegin(), entries.crend(), [&](const MountTable::Entry &entry) {
        return entry.mountPoint == expected.mountPoint;
    });
    const bool occupied = atItsPlace != entries.crend();
    if (!expected.identity && !expected.uuid) // chosen before drives were marked
        return {occupied ? Found::here : Found::away, expected.mountPoint};
    if (occupied && carries(*atItsPlace, expected))
        return {Found::here, expected.mountPoint};
    for (const MountTable::Entry &entry : entries) {
        if (entry.mountPoint != expected.mountPoint && mayHoldDrives(entry) && carries(entry, expected))
            return {Found::here, entry.mountPoint};
    }
    if (!occupied)
        return {Found::away, expected.mountPoint};
    const bool markGone = expected.identity && !DriveIdentity::read(expected.mountPoint);
    return {markGone ? Found::unmarked : Found::another, expected.mountPoint};
}

bool Volumes::destinationReachable(const QString &path) const
{
    return locate(destinationDrive(path)).isHere();
}

std::optional<qint64> Volumes::freeSpace(const QString &path)
{
    struct statvfs info;
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to ordinary users in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. Both are widened before multiplying.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

void Volumes::setFakeMounts(const QList<MountTable::Entry> &entries)
{
    {
        std::scoped_lock lock(m_mutex);
        m_fakeTable = entries;
        m_ids.clear();
    }
    // Called after the lock is released, because announceChanges takes it again through table().
    announceChanges();
}

void Volumes::useRealMounts()
{
    {
        std::scoped_lock lock(m_mutex);
        m_fakeTable.reset();
        m_ids.clear();
        // Reread without asking for the flag: while the fake table was set, table() returned
        // before polling, so the real one may be out of date.
        if (m_queryFile >= 0)
            m_realTable = MountTable::parse(readFromStart(m_queryFile));
    }
    announceChanges();
}
