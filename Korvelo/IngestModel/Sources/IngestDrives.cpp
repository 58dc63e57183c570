#include "Korvelo/IngestModel/Sources/IngestDrives.h"

#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <cerrno>

namespace {

// The device of the file system holding `path` or, when it doesn't exist yet, its nearest
// existing folder.
std::optional<dev_t> deviceOf(QString path)
{
    for (;;) {
        struct stat facts {};
        if (::stat(QFile::encodeName(path).constData(), &facts) == 0)
            return facts.st_dev;
        if (errno != ENOENT && errno != ENOTDIR)
            return std::nullopt;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return std::nullopt;
        path.truncate(slash);
    }
}

} // namespace

// The identity of the drive that holds `url`, whichever of its folders `url` is, so a card
// hidden by its base folder stays hidden when its mount point is listed.
QString IngestDrives::driveID(const QString &url)
{
    const Drive drive = Volumes::shared().drive(url);
    if (drive.uuid)
        return *drive.uuid;
    if (drive.mounted && !drive.mountPoint.isEmpty() && drive.mountPoint != QLatin1String("/"))
        return QFileInfo(drive.mountPoint).fileName();
    return QFileInfo(QDir::cleanPath(url)).fileName();
}

// Compared as the kernel resolves them, not as typed: a destination reached through a
// link or a bind mount onto the card would otherwise pass, and its copies be formatted
// away with the card. A card that is a whole drive holds everything on its file system.
bool IngestDrives::isInside(const QString &path, const QString &folder)
{
    const QString inner = Volumes::resolved(path);
    const QString outer = Volumes::resolved(folder);
    if (inner == outer || inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/')))
        return true;
    if (!Volumes::shared().isMountPoint(outer))
        return false;
    const auto innerDevice = deviceOf(inner);
    return innerDevice && innerDevice == deviceOf(outer);
}

std::optional<QString> IngestDrives::cardDrive(const QString &url)
{
    const Drive drive = Volumes::shared().drive(url);
    if (!drive.mounted || drive.mountPoint.isEmpty() || drive.mountPoint == QLatin1String("/"))
        return std::nullopt;
    if (!QFileInfo(drive.mountPoint + QStringLiteral("/DCIM")).isDir())
        return std::nullopt;
    return drive.mountPoint;
}

// The drive is asked for by the folder's mount, or the drive remembered for it while it is
// unplugged; a folder no mount holds (the table can't be read) is taken as reachable, so
// the blockers never refuse on a guess.
bool IngestDrives::backupDriveConnected(const QString &url)
{
    const Drive drive = Volumes::shared().drive(url);
    return drive.mounted || drive.mountPoint.isEmpty();
}
