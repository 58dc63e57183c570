#include "Platform/Files/FileEvents.h"

#include "Platform/Errors/PlatformLog.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                                | IN_MOVE_SELF | IN_ONLYDIR;
constexpr quint32 contentEvents = entryEvents | IN_CLOSE_WRITE | IN_ATTRIB;

// The name as a QString, or empty when it is not valid UTF-8: a decoded name that does not
// encode back to the same bytes would name another file, or none.
QString decodedName(const QByteArray &name)
{
    const QString decoded = QFile::decodeName(name);
    return QFile::encodeName(decoded) == name ? decoded : QString();
}

bool isUnder(const QString &path, const QString &folder)
{
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == u'/');
}

} // namespace

FileEvents::FileEvents(Scope scope, QObject *parent)
    : QObject(parent)
    , m_scope(scope)
    , m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_flushTimer(new QTimer(this))
{
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(0);
    connect(m_flushTimer, &QTimer::timeout, this, &FileEvents::flush);
    if (m_fd < 0) {
        // Only the per-user instance limit (max_user_instances) refuses this; the caller
        // then sees nothing watched and keeps its listing as it is.
        qCWarning(lcPlatform, "inotify_init1 failed: %s", std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FileEvents::readEvents);
}

FileEvents::~FileEvents()
{
    if (m_fd < 0)
        return;
    delete m_notifier; // before its descriptor closes, so nothing polls a closed number
    ::close(m_fd);     // drops every watch with it
}

void FileEvents::setLatency(int milliseconds)
{
    m_flushTimer->setInterval(milliseconds);
}

std::optional<qint64> FileEvents::msSinceNewestEvent() const
{
    if (!m_newestEvent.isValid())
        return std::nullopt;
    return m_newestEvent.elapsed();
}

void FileEvents::catchUp()
{
    if (m_fd < 0)
        return;
    readEvents();
    m_flushTimer->stop();
    flush();
}

void FileEvents::watch(const QStringList &folders, bool recursive)
{
    for (auto root = m_roots.begin(); root != m_roots.end();) {
        if (folders.contains(root.key()) && root.value() == recursive) {
            ++root;
            continue;
        }
        const QString gone = root.key();
        root = m_roots.erase(root);
        removeWatchesOf(gone);
    }
    for (const QString &folder : folders) {
        if (m_roots.contains(folder)) {
            renewRoot(folder);
            continue;
        }
        if (!addWatch(folder, folder))
            continue;
        m_roots.insert(folder, recursive);
        if (recursive)
            addTree(folder, folder, false);
    }
}

// A folder kept from an earlier call may have lost its watch before the kernel's word of
// it was read: its file system unmounted, and mounted again by now. Asked again, the kernel
// gives the standing watch's descriptor for the same folder, and a new one for a folder
// that is another now; then everything watched for the old one goes, and the tree is
// watched anew.
void FileEvents::renewRoot(const QString &root)
{
    const int known = m_byPath.value(root, -1);
    const int descriptor = ::inotify_add_watch(m_fd, QFile::encodeName(root).constData(), mask());
    if (descriptor >= 0 && descriptor == known)
        return;
    removeWatchesOf(root);
    if (descriptor < 0) {
        m_roots.remove(root);
        return;
    }
    m_watches.insert(descriptor, {root, root});
    m_byPath.insert(root, descriptor);
    if (m_roots.value(root))
        addTree(root, root, false);
}

void FileEvents::stop()
{
    watch({}, false);
}

QStringList FileEvents::folders() const
{
    return m_roots.keys();
}

QStringList FileEvents::watchedFolders() const
{
    return m_byPath.keys();
}

quint32 FileEvents::mask() const
{
    return m_scope == Scope::Contents ? contentEvents : entryEvents;
}

bool FileEvents::addWatch(const QString &path, const QString &root)
{
    if (m_fd < 0)
        return false;
    const int descriptor = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), mask());
    if (descriptor < 0) {
        if (errno == ENOSPC) {
            // The watch limit is per user and shared with every other program: the folder
            // stays unwatched, and saying so once per folder keeps the log readable.
            if (!m_loggedAtLimit.contains(path)) {
                m_loggedAtLimit.insert(path);
                qCWarning(lcPlatform) << "inotify watch limit reached; not watching" << path;
            }
            emit unwatched(path);
        }
        return false;
    }
    m_watches.insert(descriptor, {path, root});
    m_byPath.insert(path, descriptor);
    return true;
}

void FileEvents::addTree(const QString &path, const QString &root, bool reportContents)
{
    DIR *folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder)
        return; // gone or unreadable since it was named: nothing to watch beneath
    while (const dirent *entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QString name = decodedName(QByteArray(entry->d_name));
        if (name.isEmpty())
            continue;
        const QString child = path + u'/' + name;
        if (reportContents)
            touch(child);
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info;
            isFolder = ::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                       && S_ISDIR(info.st_mode);
        }
        if (isFolder && !m_byPath.contains(child) && addWatch(child, root))
            addTree(child, root, reportContents);
    }
    ::closedir(folder);
}

void FileEvents::removeWatch(int descriptor)
{
    forget(descriptor);
    ::inotify_rm_watch(m_fd, descriptor);
}

void FileEvents::forget(int descriptor)
{
    const auto watch = m_watches.take(descriptor);
    // The path may already have a newer watch: a folder deleted and made again.
    if (m_byPath.value(watch.path, -1) == descriptor)
        m_byPath.remove(watch.path);
}

void FileEvents::removeWatchesOf(const QString &root)
{
    const auto watches = m_watches;
    for (auto it = watches.begin(); it != watches.end(); ++it) {
        if (it->root == root)
            removeWatch(it.key());
    }
}

void FileEvents::removeWatchesUnder(const QString &path)
{
    const auto watches = m_watches;
    for (auto it = watches.begin(); it != watches.end(); ++it) {
        if (isUnder(it->path, path) && it->path != it->root)
            removeWatch(it.key());
    }
}

void FileEvents::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            handle(event->wd, event->mask, event->len ? QByteArray(event->name) : QByteArray());
            offset += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    if (!m_pending.isEmpty() && !m_flushTimer->isActive())
        m_flushTimer->start();
}

void FileEvents::handle(int descriptor, quint32 mask, const QByteArray &name)
{
    if (mask & IN_Q_OVERFLOW) {
        emit overflowed();
        return;
    }
    const auto found = m_watches.constFind(descriptor);
    if (found == m_watches.cend())
        return; // a watch already removed here; the kernel's last words for it
    const Watch watch = *found;
    if (mask & IN_IGNORED) {
        // The folder is gone or its file system was unmounted: the kernel dropped the watch.
        forget(descriptor);
        if (watch.path == watch.root)
            m_roots.remove(watch.root);
        return;
    }
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        // A moved folder's watch would report under its old path: drop it. A deleted
        // one's goes with the IN_IGNORED that follows.
        if (mask & IN_MOVE_SELF) {
            removeWatch(descriptor);
            if (watch.path == watch.root)
                m_roots.remove(watch.root);
        }
        emit folderGone(watch.path);
        return;
    }
    const QString entryName = decodedName(name);
    if (entryName.isEmpty())
        return;
    const QString path = watch.path + u'/' + entryName;
    touch(path);
    if (!(mask & IN_ISDIR) || !m_roots.value(watch.root))
        return;
    if (mask & (IN_CREATE | IN_MOVED_TO)) {
        if (!m_byPath.contains(path) && addWatch(path, watch.root))
            addTree(path, watch.root, true);
    } else if (mask & IN_MOVED_FROM) {
        removeWatchesUnder(path);
    }
}

void FileEvents::touch(const QString &path)
{
    m_newestEvent.start();
    if (!m_pendingSet.contains(path)) {
        m_pendingSet.insert(path);
        m_pending.append(path);
    }
}

void FileEvents::flush()
{
    if (m_pending.isEmpty())
        return;
    const QStringList paths = std::exchange(m_pending, {});
    m_pendingSet.clear();
    emit changed(paths);
}
