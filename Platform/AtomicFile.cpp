/*
 * Writes a file by filling a temporary in the same folder and renaming it onto the target name.
 * Both public writers go through place(), which runs writeTemporary(), then the rename that its
 * Placement selects, then syncFolder(). The order matters: the data is flushed before the rename,
 * so the target name does not point at unflushed bytes. The low-level helpers return 0 or an errno
 * value, and place() turns such a value into a Failure.
 */
#include "Platform/AtomicFile.h"
#include "Platform/ExclusiveRename.h"
#include "Platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// Owns one descriptor. close() resets m_fd to -1, so the destructor does nothing after an explicit
// close and the number, which the system may have reused by then, is not closed twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    int close()
    {
        if (m_fd < 0)
            return 0;
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take fewer bytes than asked: with 10000 left and 4096 written, the next round
    // starts 4096 further on with 5904 left.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

mode_t modeFor(const QByteArray &target)
{
    struct stat info;
    if (::stat(target.constData(), &info) == 0)
        return info.st_mode & 07777;
    // The mask can only be read by setting it, so the second call puts it back. A mask of 022
    // gives a new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int writeTemporary(const QByteArray &temporary, const QByteArray &target, const QByteArray &bytes)
{
    // The file starts as 0600, so other users can't open it before fchmod() sets the final mode,
    // which the umask doesn't reduce.
    FileDescriptor file(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0)
        return errno;
    if (int error = writeAll(file.get(), bytes))
        return error;
    if (::fchmod(file.get(), modeFor(target)) != 0)
        return errno;
    if (int error = syncData(file.get()))
        return error;
    // Closed by hand because the destructor would drop an error that close() reports.
    return file.close();
}

} // namespace

// The message shows only the last part of the path, while path() keeps the whole.
Failure::Failure(const QString &path, int error)
    : Korvelo::Error(QStringLiteral("Couldn't write %1: %2").arg(QFileInfo(path).fileName(), SystemError::describe(error)))
    , m_path(path)
    , m_error(error)
{
}

namespace {

enum class Placement { Replace, Exclusive };

// Returns false only when an exclusive placement found the name taken.
bool place(const QString &path, const QByteArray &bytes, Placement placement)
{
    const QFileInfo info(path);
    // Sharing the target's folder keeps both names on one file system, as rename() needs.
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QString temporaryPath = folder + QStringLiteral("/.kv-write-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray temporary = QFile::encodeName(temporaryPath);

    if (int error = writeTemporary(temporary, target, bytes)) {
        ::unlink(temporary.constData());
        throw Failure(path, error);
    }
    const int renamed = placement == Placement::Replace
        ? (::rename(temporary.constData(), target.constData()) == 0 ? 0 : errno)
        : ExclusiveRename::rename(temporaryPath, info.absoluteFilePath());
    if (renamed != 0) {
        ::unlink(temporary.constData());
        if (placement == Placement::Exclusive && renamed == EEXIST)
            return false;
        throw Failure(path, renamed);
    }
    if (int error = syncFolder(folder))
        throw Failure(path, error);
    return true;
}

} // namespace

void write(const QString &path, const QByteArray &bytes)
{
    // Replace never yields false, so the result can be dropped.
    place(path, bytes, Placement::Replace);
}

bool create(const QString &path, const QByteArray &bytes)
{
    return place(path, bytes, Placement::Exclusive);
}

int syncFolder(const QString &folder) noexcept
{
    FileDescriptor directory(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        return errno;
    // Some file systems (vfat over FUSE, some network mounts) refuse fsync on folders;
    // there is nothing more we can do for them.
    if (::fsync(directory.get()) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

int syncData(int fd) noexcept
{
    if (::fdatasync(fd) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace AtomicFile
