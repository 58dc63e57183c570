// Which volume a file lies on, and whether a removable volume is connected.
#include "KorveloCore/Photos/FileOps.h"

#include "KorveloCore/Support/FileName.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <sys/stat.h>

namespace FileOps {

namespace {

// An existing path that stands for where `path` lies: the path itself, or (for a
// symbolic link, which lies where the link is, and for a name not made yet) its folder.
std::optional<QString> placeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISLNK(info.st_mode))
        return path;
    const QString folder = FileName::folder(path);
    if (!folder.isEmpty() && ::stat(QFile::encodeName(folder).constData(), &info) == 0)
        return folder;
    return std::nullopt;
}

} // namespace

std::optional<QString> volume(const QString &path)
{
    const std::optional<QString> place = placeOf(path);
    if (!place)
        return std::nullopt;
    const QStorageInfo storage(*place);
    if (!storage.isValid())
        return std::nullopt;
    return storage.rootPath();
}

std::optional<QString> volumeRoot(const QString &path)
{
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Where the desktop (udisks) and administrators mount removable volumes.
    struct Place
    {
        QStringList lead;
        qsizetype depth; // components up to and including the volume's own name
    };
    const Place places[] = {
        {{QStringLiteral("run"), QStringLiteral("media")}, 4},
        {{QStringLiteral("media")}, 3},
        {{QStringLiteral("mnt")}, 2},
    };
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    for (const Place &place : places) {
        if (parts.size() >= place.depth && parts.mid(0, place.lead.size()) == place.lead)
            return QLatin1Char('/') + parts.mid(0, place.depth).join(QLatin1Char('/'));
    }
    return std::nullopt;
}

bool isMounted(const QString &root)
{
    const QStorageInfo storage(root);
    return storage.isValid() && storage.isReady() && storage.rootPath() == QDir::cleanPath(root);
}

} // namespace FileOps
