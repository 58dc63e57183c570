/*
 * Answers which file system holds a path and reports drives coming and going, working from the
 * kernel's mount table. The table is held open twice, because a poll uses up the change flag of
 * the descriptor it polls: one descriptor is polled by queries, the other wakes the event loop.
 * Queries on the table pass through table(), which parses again only after a change;
 * announceChanges() compares its mount points with those last reported and emits the difference. A
 * fake table, once set, replaces the kernel's for both.
 */
#include "Platform/Volumes.h"

#include "Platform/PlatformLog.h"
#include "Platform/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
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

QByteArray readAll(int fd)
{
    QByteArray bytes;
    // The same descriptor is read again after each change, so it must go back to the start first.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // An error ends the read as the end of the file does: the caller gets what was read so
        // far.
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
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLPRI | POLLERR));
}

QString userName()
{
    // $USER is unset in services and some containers; the password entry never is. Read
    // once: every driveRoot() needs it, and the password database is a file read each time.
    static const QString name = [] {
        if (const passwd *entry = ::getpwuid(::geteuid()))
            return QFile::decodeName(entry->pw_name);
        return qEnvironmentVariable("USER");
    }();
    return name;
}

// The canonical form of a path that may not exist: its nearest existing ancestor made
// canonical, with the missing rest appended.
QString resolved(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // With only /media/me existing, /media/me/CARD/DCIM moves "/DCIM", then "/CARD", into rest and
    // stops at /media/me.
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString base = canonical.isEmpty() ? existing : canonical;
    // Joining "/" and "/mnt/x" would give "//mnt/x", which matches no mount point.
    return base == QStringLiteral("/") && !rest.isEmpty() ? rest : base + rest;
}

// File systems stacked on one folder count once, so detaching the upper one changes nothing here.
QStringList mountPoints(const QList<MountTable::Entry> &entries)
{
    QStringList points;
    for (const MountTable::Entry &entry : entries)
        if (!points.contains(entry.mountPoint))
            points.append(entry.mountPoint);
    return points;
}

} // namespace

Volumes &Volumes::shared()
{
    static Volumes *volumes = new Volumes; // never destroyed: queries may come until exit
    return *volumes;
}

Volumes::Volumes(QObject *parent)
    : QObject(parent)
    , m_queryFile(openMountInfo())
    , m_watchFile(openMountInfo()) // opened now, so changes before the watch starts count
{
    if (m_queryFile >= 0)
        m_realTable = MountTable::parse(readAll(m_queryFile));
    // Drives already mounted at the start are the baseline and are not announced.
    m_announced = mountPoints(m_realTable);

    QCoreApplication *application = QCoreApplication::instance();
    if (!parent && application && thread() != application->thread())
        moveToThread(application->thread());
    // Runs at once on the object's own thread, otherwise queued there: a socket notifier must be
    // created on the thread it lives on.
    QMetaObject::invokeMethod(this, &Volumes::startWatching);
}

Volumes::~Volumes()
{
    // The notifier goes before its descriptor is closed; as a child it would otherwise outlive it.
    delete m_watch;
    for (int fd : {m_queryFile, m_watchFile})
        if (fd >= 0)
            ::close(fd);
}

void Volumes::startWatching()
{
    if (m_watchFile < 0)
        return;
    m_watch = new QSocketNotifier(m_watchFile, QSocketNotifier::Exception, this);
    connect(m_watch, &QSocketNotifier::activated, this, &Volumes::announceChanges);
}

QList<MountTable::Entry> Volumes::table() const
{
    std::scoped_lock lock(m_mutex);
    if (m_fakeTable)
        return *m_fakeTable;
    // Poll and parse share the lock: the poll clears the flag, so a second thread in between would
    // take the old table for current.
    if (m_queryFile >= 0 && changedSinceLastPoll(m_queryFile))
        m_realTable = MountTable::parse(readAll(m_queryFile));
    return m_realTable;
}

void Volumes::announceChanges()
{
    const QStringList now = mountPoints(table());
    // The new list is stored before any signal goes out, so a slot that leads back here doesn't
    // announce the same change twice.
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

bool Volumes::isMountPoint(const QString &path) const
{
    return mountPoints(table()).contains(resolved(path));
}

bool Volumes::isMounted(const QString &driveRoot) const
{
    return isMountPoint(driveRoot);
}

std::optional<qint64> Volumes::freeSpace(const QString &path)
{
    struct statvfs info;
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // f_bavail counts units of f_frsize: 1,000 free blocks of 4,096 bytes give 4,096,000.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

QStringList Volumes::removableLocations()
{
    static const QStringList locations = [] {
        const QString user = userName();
        return QStringList{QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user, QStringLiteral("/mnt")};
    }();
    return locations;
}

std::optional<QString> Volumes::driveRoot(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString &location : removableLocations()) {
        if (!clean.startsWith(location + QLatin1Char('/')))
            continue;
        // For /mnt/usb/DCIM the search starts at index 5 and finds the slash at 8, leaving
        // /mnt/usb.
        const qsizetype nameEnd = clean.indexOf(QLatin1Char('/'), location.size() + 1);
        return nameEnd < 0 ? clean : clean.left(nameEnd);
    }
    return std::nullopt;
}

bool Volumes::isRemovableMount(const QString &mountPoint)
{
    // Nullopt equals no path, so /mnt itself is false, as is /mnt/usb/sub; /mnt/usb is true.
    return driveRoot(mountPoint) == QDir::cleanPath(mountPoint);
}

void Volumes::setFakeMounts(const QList<MountTable::Entry> &entries)
{
    {
        // The lock ends with this block because announceChanges() takes the same non-recursive
        // mutex through table().
        std::scoped_lock lock(m_mutex);
        m_fakeTable = entries;
    }
    announceChanges();
}

void Volumes::useRealMounts()
{
    {
        std::scoped_lock lock(m_mutex);
        m_fakeTable.reset();
        // table() doesn't poll while a fake table is set, so the stored list may be old.
        if (m_queryFile >= 0)
            m_realTable = MountTable::parse(readAll(m_queryFile));
    }
    announceChanges();
}
