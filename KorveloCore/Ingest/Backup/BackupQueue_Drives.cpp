// Which drive a path is on, whether it is there, and how much room it has.
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// The nearest existing folder above `path` when it is empty and on the file system of its
// own parent: what an unplugged drive leaves at its mount point. A drive mounted there
// would show a file system of its own.
std::optional<QString> emptyMountPointAbove(const QString &path)
{
    QString folder = parentOf(QDir::cleanPath(path));
    struct stat info;
    while (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
        if (folder == QLatin1String("/"))
            return std::nullopt;
        folder = parentOf(folder);
    }
    struct stat parent;
    if (folder == QLatin1String("/") || !S_ISDIR(info.st_mode)
        || ::stat(QFile::encodeName(parentOf(folder)).constData(), &parent) != 0 || parent.st_dev != info.st_dev
        || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return std::nullopt;
    return Volumes::resolved(folder);
}

} // namespace

QString BackupQueue::drive(const QString &path)
{
    return Volumes::shared().drive(path).mountPoint;
}

QString BackupQueue::targetDrive(const BackupJob &job)
{
    if (job.drive)
        return job.drive->mountPoint;
    const QString found = drive(job.target);
    if (Volumes::shared().rememberedDrive(job.target))
        return found;
    return emptyMountPointAbove(job.target).value_or(found);
}

bool BackupQueue::driveConnected(const QString &path)
{
    return Volumes::shared().destinationReachable(path);
}

bool BackupQueue::isMounted(const QString &drive)
{
    // A job keeps the drive it was counted under: once that mount is gone its paths may
    // lie on the system disk again, and must still wait for the drive.
    return drive == QLatin1String("/") || (!drive.isEmpty() && Volumes::shared().isMounted(drive));
}

std::optional<qint64> BackupQueue::freeSpace(const QString &path)
{
    // A target's folders may not exist yet: ask the nearest folder that does, but never
    // climb above a drive's mount point onto the system disk.
    const QString root = drive(path);
    QString current = QDir::cleanPath(path);
    struct stat info;
    while (::stat(QFile::encodeName(current).constData(), &info) != 0 && current != root
           && current.count(QLatin1Char('/')) >= 2)
        current = current.left(current.lastIndexOf(QLatin1Char('/')));
    return Volumes::freeSpace(current);
}
