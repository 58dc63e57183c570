#include "Platform/Files/DurableFolders.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableFolders {

namespace {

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

int syncFolder(int fd)
{
    // As AtomicFile::syncFolder: some file systems refuse to flush folders.
    const int error = AtomicFile::syncData(fd);
    return error == EINVAL || error == EROFS ? 0 : error;
}

int folderFlags(Links links)
{
    return O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
}

// Why the folder `name` inside `parent` did not open, from errno. Not following links, the
// kernel says only ENOTDIR for a link, as for a file in the way; a link is told apart as
// ELOOP, the error O_NOFOLLOW gives elsewhere.
int openError(int parent, const QByteArray &name, Links links)
{
    const int error = errno;
    struct stat info;
    if (links == Links::refuse && error == ENOTDIR
        && ::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return ELOOP;
    return error;
}

} // namespace

int make(const QString &folder, const QString &root, Links links)
{
    const FileDescriptor base(::open(QFile::encodeName(QDir::cleanPath(root)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (base.get() < 0)
        return errno;
    return makeAt(base.get(), root, folder, links);
}

int makeAt(int rootFolder, const QString &root, const QString &folder, Links links)
{
    const std::optional<QStringList> components = componentsBelow(root, folder);
    if (!components)
        return EINVAL;
    FileDescriptor current;
    int parent = rootFolder;
    for (const QString &component : *components) {
        const QByteArray name = QFile::encodeName(component);
        if (::mkdirat(parent, name.constData(), 0777) == 0) {
            if (int error = syncFolder(parent))
                return error;
        } else if (errno != EEXIST) {
            return errno;
        }
        FileDescriptor next(::openat(parent, name.constData(), folderFlags(links)));
        if (!next.isOpen())
            return openError(parent, name, links);
        current = std::move(next);
        parent = current.get();
    }
    return 0;
}

} // namespace DurableFolders
