/*
 * Makes a folder and its missing parents below an existing root, one level at a time, flushing the
 * parent after each new entry so the chain survives a power cut. make opens the root, and makeAt
 * walks down from it through descriptors, stopping at the first error; levels already made stay.
 */
#include "Platform/DurableFolders.h"
#include "Platform/AtomicFile.h"
#include "Platform/FileDescriptor.h"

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
    // The slash keeps /a/bc from passing as below /a/b; the root / already ends in one.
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

} // namespace

int make(const QString &folder, const QString &root)
{
    const FileDescriptor base(::open(QFile::encodeName(QDir::cleanPath(root)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (base.get() < 0)
        return errno;
    return makeAt(base.get(), root, folder);
}

int makeAt(int rootFolder, const QString &root, const QString &folder)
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
        // EEXIST above may mean a plain file has the name; O_DIRECTORY makes that fail here with
        // ENOTDIR.
        FileDescriptor next(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (next.get() < 0)
            return errno;
        // The move closes the level above, no longer needed. The caller's rootFolder is never
        // owned here, so it stays open.
        current = std::move(next);
        parent = current.get();
    }
    return 0;
}

} // namespace DurableFolders
