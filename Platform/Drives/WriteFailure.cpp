/*
 * Chooses the words for a failed write by looking at the system as it stands after the failure.
 * Errors that explain themselves are described directly. The ambiguous ones first ask whether the
 * path's drive is reachable, then climb to the nearest existing folder to learn whether its file
 * system refuses writes or a folder is missing.
 */
#include "Platform/Drives/WriteFailure.h"

#include "Platform/Errors/SystemError.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace WriteFailure {

namespace {

bool isFolder(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The error the file system holding `folder` gives every write now, if any.
std::optional<int> refusingAll(const QString &folder)
{
    struct statvfs info;
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    if (info.f_flag & ST_RDONLY)
        return EROFS;
    // Zero total inodes means the file system keeps no such count, so zero free ones then say
    // nothing.
    if (info.f_bavail == 0 || (info.f_files != 0 && info.f_favail == 0))
        return ENOSPC;
    return std::nullopt;
}

// Why a folder on the way to `path` is not there.
QString missingFolderCause(const QString &path, int error)
{
    QString missing = QDir::cleanPath(path);
    QString existing = missing;
    // For /a/b/c/f with only /a present, the climb ends with existing at /a and missing at /a/b,
    // the topmost absent folder.
    do {
        missing = existing;
        existing = QFileInfo(existing).path();
    } while (existing != QLatin1String("/") && !isFolder(existing));
    if (const std::optional<int> refused = refusingAll(existing))
        return SystemError::describe(*refused);
    if (missing == QDir::cleanPath(path))
        return SystemError::describe(error); // the folder is there; the file itself went
    return QStringLiteral("the folder %1 doesn't exist").arg(missing);
}

} // namespace

QString cause(const QString &path, int error)
{
    static const QString unplugged = QStringLiteral("the drive was unplugged");
    if (error == ENODEV)
        return unplugged;
    if (error != ENOENT && error != ENOTDIR && error != EIO && error != ESTALE)
        return SystemError::describe(error);
    if (!QDir::isAbsolutePath(path))
        return SystemError::describe(error);
    // Asked before the folders are looked at: the empty mount point of an unplugged drive would
    // otherwise be judged as part of the disk beneath.
    if (!Volumes::shared().destinationReachable(path))
        return unplugged;
    return missingFolderCause(path, error);
}

} // namespace WriteFailure
