#include "Platform/Files/ExclusiveRename.h"
#include "Platform/Files/FileSystemFaults.h"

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

int renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    const FileSystemFaults::Hooks *hooks = FileSystemFaults::current();
    // errno too, as the refused call would leave it: the fallbacks read it.
    if (hooks && hooks->noReplaceRefusal)
        return errno = hooks->noReplaceRefusal;
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int hardLink(const QByteArray &from, const QByteArray &to)
{
    const FileSystemFaults::Hooks *hooks = FileSystemFaults::current();
    if (hooks && hooks->linkRefusal)
        return errno = hooks->linkRefusal;
    return ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int renameByLink(const QByteArray &from, const QByteArray &to)
{
    // link() fails with EEXIST when the name is taken, which makes the claim atomic.
    if (const int error = hardLink(from, to))
        return error;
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
    FileSystemFaults::observe(FileSystemFaults::Call::rename, to);
    const int error = renameWithoutReplacing(source, target);
    if (error == 0 || !refusedByFileSystem(error))
        return error;

    const int linkError = renameByLink(source, target);
    if (linkError == EPERM || linkError == ENOTSUP || linkError == EOPNOTSUPP || linkError == EMLINK)
        return renameAfterCheck(source, target);
    return linkError;
}

} // namespace ExclusiveRename
