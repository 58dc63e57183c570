// Which volume a file lies on, and whether a volume is mounted at a folder.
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

bool isMounted(const QString &root)
{
    const QStorageInfo storage(root);
    return storage.isValid() && storage.isReady() && storage.rootPath() == QDir::cleanPath(root);
}

} // namespace FileOps
