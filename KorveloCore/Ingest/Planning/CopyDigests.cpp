/*
 * Computes a file's SHA-256 and remembers it for the life of the process, keyed by the path and
 * what lstat tells of the file. A change to any part of the key means a fresh read; the entry
 * under the old key stays in the table.
 */
#include "KorveloCore/Ingest/Planning/CopyDigests.h"

#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QFile>
#include <QHash>

#include <mutex>
#include <sys/stat.h>

namespace CopyDigests {

namespace {

// None for a link, a folder or a failed lstat. The change time is included because a rewrite can
// put the modification time back.
std::optional<QString> identityOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return QStringLiteral("%1 %2 %3 %4.%5 %6.%7\t")
               .arg(info.st_dev)
               .arg(info.st_ino)
               .arg(info.st_size)
               .arg(info.st_mtim.tv_sec)
               .arg(info.st_mtim.tv_nsec)
               .arg(info.st_ctim.tv_sec)
               .arg(info.st_ctim.tv_nsec)
           + path;
}

std::mutex &knownLock()
{
    static std::mutex lock;
    return lock;
}

QHash<QString, QString> &known()
{
    static QHash<QString, QString> digests;
    return digests;
}

} // namespace

std::optional<QString> sha256(const QString &path)
{
    const std::optional<QString> identity = identityOf(path);
    if (!identity)
        return std::nullopt;
    {
        const std::scoped_lock lock(knownLock());
        if (const auto found = known().constFind(*identity); found != known().cend())
            return *found;
    }
    // Read without the lock, so a long file holds up no other thread; two threads may hash the
    // same file, and the later insert replaces the earlier.
    QString digest;
    try {
        digest = VerifiedCopy::hashFromDisk(path);
    } catch (const VerifiedCopy::Failure &) {
        return std::nullopt;
    }
    // Written while it was read: the digest may mix old and new bytes, so it proves nothing.
    if (identityOf(path) != identity)
        return std::nullopt;
    const std::scoped_lock lock(knownLock());
    known().insert(*identity, digest);
    return digest;
}

} // namespace CopyDigests
