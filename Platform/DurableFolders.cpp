#include "Platform/DurableFolders.h"
#include "Platform/AtomicFile.h"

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

class Folder
{
public:
    explicit Folder(int fd) : m_fd(fd) {}
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    Folder(Folder &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Folder &operator=(Folder &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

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

} // namespace

int make(const QString &folder, const QString &root)
{
    const Folder base(::open(QFile::encodeName(QDir::cleanPath(root)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (base.get() < 0)
        return errno;
    return makeAt(base.get(), root, folder);
}

int makeAt(int rootFolder, const QString &root, const QString &folder)
{
    const std::optional<QStringList> components = componentsBelow(root, folder);
    if (!components)
        return EINVAL;
    Folder current(-1);
    int parent = rootFolder;
    for (const QString &component : *components) {
        const QByteArray name = QFile::encodeName(component);
        if (::mkdirat(parent, name.constData(), 0777) == 0) {
            if (int error = syncFolder(parent))
                return error;
        } else if (errno != EEXIST) {
            return errno;
        }
        Folder next(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (next.get() < 0)
            return errno;
        current = std::move(next);
        parent = current.get();
    }
    return 0;
}

} // namespace DurableFolders
