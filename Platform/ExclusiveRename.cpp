#include "Platform/ExclusiveRename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExclusiveRename {

namespace {

bool refusedByFileSystem(int error)
{
    // EINVAL: the file system has no RENAME_NOREPLACE; ENOSYS/ENOTSUP: kernel or FUSE lacks it.
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

int renameByLink(const QByteArray &from, const QByteArray &to)
{
    // link() fails with EEXIST when the name is taken, which makes the claim atomic.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

int renameAfterCheck(const QByteArray &from, const QByteArray &to)
{
    // Last resort for file systems without hard links (FAT, exFAT): a small race remains.
    struct stat info;
    if (::lstat(to.constData(), &info) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

int rename(const QString &from, const QString &to) noexcept
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (!refusedByFileSystem(error))
        return error;

    const int linkError = renameByLink(source, target);
    if (linkError == EPERM || linkError == ENOTSUP || linkError == EOPNOTSUPP || linkError == EMLINK)
        return renameAfterCheck(source, target);
    return linkError;
}

} // namespace ExclusiveRename
