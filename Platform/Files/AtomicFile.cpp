/*
 * Stages bytes in a uniquely named temporary in the target's own folder, flushes them, renames the
 * temporary and then flushes the folder. write, create and createCopy run these steps through a
 * Staged and differ in whether the rename may replace a file; link needs no temporary, as it names
 * a file that is already open. The order matters: a name that reached the disk before its data
 * could point at incomplete content after a power cut. Helpers return 0 or an errno value, which
 * Staged turns into a thrown Failure.
 */
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/ExclusiveRename.h"
#include "Platform/Files/FileSystemFaults.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

mode_t modeFor(const QByteArray &target)
{
    struct stat info;
    // The mask keeps the permission and set-id bits and drops the file type.
    if (::stat(target.constData(), &info) == 0)
        return info.st_mode & 07777;
    // The umask can be read only by setting it, hence the pair of calls. With a mask of 022 a new
    // file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A file system without Unix modes (FAT and exFAT, many FUSE mounts) refuses to set them
// on the file just made: the file is written all the same, as every other program does.
bool withoutModes(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

int writeTemporary(const QByteArray &temporary, const QByteArray &target, const QByteArray &bytes, int from)
{
    // O_EXCL refuses a name that exists, even as a link. Mode 0600 keeps the content private until
    // fchmod gives the final mode.
    FileDescriptor file(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0)
        return errno;
    const int written = from >= 0 ? file.writeCopy(bytes.constData(), bytes.size(), from, 0)
                                  : file.writeAll(bytes.constData(), bytes.size());
    if (written)
        return written;
    if (::fchmod(file.get(), modeFor(target)) != 0 && !withoutModes(errno))
        return errno;
    if (int error = syncData(file.get()))
        return error;
    // Some file systems report a failed write only at close, so its result counts too.
    return file.close();
}

// It must share the target's folder, since a rename can't cross file systems.
QByteArray temporaryBeside(const QString &folder)
{
    return QFile::encodeName(folder + QLatin1Char('/') + temporaryPrefix
                             + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

int replacingRename(const QByteArray &temporary, const QByteArray &target)
{
    FileSystemFaults::observe(FileSystemFaults::Call::rename, target);
    return ::rename(temporary.constData(), target.constData()) == 0 ? 0 : errno;
}

int exclusiveRename(const QByteArray &temporary, const QByteArray &target)
{
    return ExclusiveRename::rename(QFile::decodeName(temporary), QFile::decodeName(target));
}

} // namespace

Failure failure(const QString &path, int error)
{
    return Failure(path, error, QFileInfo(path).fileName());
}

Staged::Staged(const QString &path, const QByteArray &bytes, int from)
    : m_path(path)
    , m_folder(QFileInfo(path).absolutePath())
    , m_target(QFile::encodeName(QFileInfo(path).absoluteFilePath()))
    , m_temporary(temporaryBeside(m_folder))
{
    // A constructor that throws gets no destructor call, so the temporary is removed here.
    if (int error = writeTemporary(m_temporary, m_target, bytes, from)) {
        ::unlink(m_temporary.constData());
        throw failure(path, error);
    }
}

Staged::~Staged()
{
    if (!m_placed)
        ::unlink(m_temporary.constData());
}

void Staged::putInPlace()
{
    placed(replacingRename(m_temporary, m_target));
}

void Staged::putInPlaceUnlessTaken()
{
    placed(exclusiveRename(m_temporary, m_target));
}

void Staged::placed(int error)
{
    if (error)
        throw failure(m_path, error);
    // The temporary's name is gone after the rename; from here the destructor has nothing to
    // remove.
    m_placed = true;
}

void Staged::flushFolder() const
{
    if (int error = syncFolder(m_folder))
        throw failure(m_path, error);
}

void write(const QString &path, const QByteArray &bytes)
{
    Staged staged(path, bytes);
    staged.putInPlace();
    staged.flushFolder();
}

void create(const QString &path, const QByteArray &bytes)
{
    // A source of -1 means there is no open file to copy from, so the bytes are written from
    // memory.
    createCopy(path, bytes, -1);
}

void createCopy(const QString &path, const QByteArray &bytes, int from)
{
    Staged staged(path, bytes, from);
    staged.putInPlaceUnlessTaken();
    staged.flushFolder();
}

int link(int fd, const QString &path) noexcept
{
    if (const FileSystemFaults::Hooks *hooks = FileSystemFaults::current(); hooks && hooks->linkRefusal)
        return hooks->linkRefusal;
    // The descriptor's own file, by its entry in /proc: whatever name it was opened by may
    // name another file by now. Unlike AT_EMPTY_PATH this needs no privilege.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    // The /proc entry is a symbolic link; without AT_SYMLINK_FOLLOW the call would try to link
    // that entry and not the open file.
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    // A name that could not be flushed is withdrawn, so the caller can take an error as no new
    // name made.
    if (const int error = syncFolder(QFileInfo(path).absolutePath())) {
        ::unlink(QFile::encodeName(path).constData());
        return error;
    }
    return 0;
}

int syncFolder(const QString &folder) noexcept
{
    FileDescriptor directory(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        return errno;
    FileSystemFaults::observe(FileSystemFaults::Call::fsync, folder);
    // Some file systems (vfat over FUSE, some network mounts) refuse fsync on folders;
    // there is nothing more we can do for them.
    if (::fsync(directory.get()) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

int syncData(int fd) noexcept
{
    FileSystemFaults::observe(FileSystemFaults::Call::fdatasync, fd);
    if (::fdatasync(fd) == 0)
        return 0;
    // Only a refusal of the call itself falls through to fsync. A real failure such as EIO is
    // returned at once, because a second flush may succeed although the data was lost.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    FileSystemFaults::observe(FileSystemFaults::Call::fsync, fd);
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace AtomicFile
