#include "KorveloCore/Support/Leftovers.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Leftovers {

namespace {

bool startsWithAny(const QString &fileName, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (fileName.startsWith(prefix) && fileName.size() > prefix.size())
            return true;
    }
    return false;
}

enum class Use { free, inUse, unknown };

// Takes the writer's lock without waiting; the caller holds it while it removes the file.
Use lockForRemoval(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Use::free;
    return errno == EWOULDBLOCK ? Use::inUse : Use::unknown;
}

bool isOld(const struct stat &info, const std::optional<QDateTime> &modifiedBefore)
{
    if (!modifiedBefore)
        return true;
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    return modified < modifiedBefore->toMSecsSinceEpoch();
}

// Opens the file itself (never through a symlink, never blocking on a FIFO) and removes
// it only while holding its lock, and only when the name still leads to that very file.
std::optional<qint64> removeIfLeft(const QByteArray &path, const std::optional<QDateTime> &modifiedBefore)
{
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    if (!file.isOpen() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return std::nullopt;
    if (!isOld(opened, modifiedBefore))
        return std::nullopt;
    const Use use = lockForRemoval(file.get());
    if (use == Use::inUse || (use == Use::unknown && !modifiedBefore))
        return std::nullopt;
    struct stat named;
    if (::lstat(path.constData(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return std::nullopt;
    if (::unlink(path.constData()) != 0)
        return std::nullopt;
    return qint64(opened.st_size);
}

} // namespace

const QStringList &prefixes()
{
    static const QStringList all{partialCopy, mirrorCopy, metadataRewrite, AtomicFile::temporaryPrefix};
    return all;
}

bool isOurs(const QString &fileName)
{
    return startsWithAny(fileName, prefixes());
}

int createInUse(const QString &path, int flags, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        const int fd = ::open(name.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0)
            return -1;
        // Waits only for a sweep that opened the file in the moment before. A file system
        // without flock leaves the file unmarked, which a sweep without an age respects.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat info;
        if (::fstat(fd, &info) != 0 || info.st_nlink > 0)
            return fd;
        // That sweep removed it before the lock was ours: the name is free again.
        ::close(fd);
    }
}

Swept sweep(const QString &folder, const QStringList &ours, std::optional<QDateTime> modifiedBefore)
{
    Swept swept;
    const QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks;
    for (const QString &name : QDir(folder).entryList(filters, QDir::Name)) {
        if (!startsWithAny(name, ours))
            continue;
        if (const auto bytes = removeIfLeft(QFile::encodeName(folder + QLatin1Char('/') + name), modifiedBefore)) {
            ++swept.files;
            swept.bytes += *bytes;
        }
    }
    return swept;
}

void sweepCopiesOnce(const QString &folder)
{
    static std::mutex lock;
    static QSet<QString> swept;
    const QString key = QDir::cleanPath(folder);
    {
        const std::scoped_lock guard(lock);
        if (swept.contains(key))
            return;
        swept.insert(key);
    }
    sweep(key, {partialCopy, mirrorCopy}, std::nullopt);
}

} // namespace Leftovers
