#include "Platform/DurableFolders.h"
#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace DurableFolders {

namespace {

bool isFolder(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The components of `folder` below `root`, or nothing when it does not lie there.
std::optional<QStringList> componentsBelow(const QString &root, const QString &folder)
{
    const QString base = QDir::cleanPath(root);
    const QString path = QDir::cleanPath(folder);
    if (path == base)
        return QStringList();
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return std::nullopt;
    return path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

int make(const QString &folder, const QString &root)
{
    const std::optional<QStringList> components = componentsBelow(root, folder);
    if (!components)
        return EINVAL;
    QString current = QDir::cleanPath(root);
    if (!isFolder(current))
        return ENOENT;
    for (const QString &component : *components) {
        const QString parent = current;
        current = parent == QLatin1String("/") ? parent + component : parent + QLatin1Char('/') + component;
        if (::mkdir(QFile::encodeName(current).constData(), 0777) == 0) {
            if (int error = AtomicFile::syncFolder(parent))
                return error;
            continue;
        }
        const int error = errno;
        if (error != EEXIST)
            return error;
        if (!isFolder(current))
            return ENOTDIR;
    }
    return 0;
}

} // namespace DurableFolders
