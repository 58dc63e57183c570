/*
 * Reads and writes a drive's mark through MarkFile, on a descriptor of the drive's root that is
 * closed on return. A root that can't be opened gives none, the same answer as a missing mark.
 */
#include "Platform/Drives/DriveIdentity.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Drives/MarkFile.h"
#include "Platform/Errors/PlatformLog.h"

#include <QFile>

#include <fcntl.h>

namespace DriveIdentity {

std::optional<QString> readAt(int rootFolder)
{
    return MarkFile::readAt(rootFolder, fileName);
}

std::optional<QString> read(const QString &driveRoot)
{
    const FileDescriptor root(::open(QFile::encodeName(driveRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0)
        return std::nullopt;
    return readAt(root.get());
}

std::optional<QString> mark(const QString &driveRoot)
{
    const FileDescriptor root(::open(QFile::encodeName(driveRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0)
        return std::nullopt;
    try {
        // Unlike DestinationMark::mark, a failed write is logged and becomes none, so a drive that
        // takes no file doesn't stop the caller.
        return MarkFile::markAt(root.get(), fileName, driveRoot);
    } catch (const AtomicFile::Failure &failure) {
        qCWarning(lcPlatform) << "Drive not marked:" << failure.what();
        return std::nullopt;
    }
}

} // namespace DriveIdentity
