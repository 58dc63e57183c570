// Which drive a path is on, whether it is there, and how much room it has.
#include "KorveloCore/Ingest/BackupQueue.h"
#include "Platform/Volumes.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

QString BackupQueue::drive(const QString &path)
{
    return Volumes::shared().drive(path).mountPoint;
}

bool BackupQueue::driveConnected(const QString &path)
{
    return Volumes::shared().drive(path).mounted;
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
