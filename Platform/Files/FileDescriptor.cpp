/*
 * Owns one descriptor number, -1 meaning none, and a move leaves -1 behind so that two objects
 * never close the same one. Both writers advance the target's own position, so a kernel copy can
 * hand over to plain writes midway.
 */
#include "Platform/Files/FileDescriptor.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

FileDescriptor::~FileDescriptor()
{
    close();
}

FileDescriptor::FileDescriptor(FileDescriptor &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int FileDescriptor::close() noexcept
{
    if (m_fd < 0)
        return 0;
    // The member is cleared first because Linux frees the number even when close() fails; closing
    // it again could hit a file opened since.
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 ? 0 : errno;
}

int FileDescriptor::writeAll(const char *data, qint64 size) noexcept
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= written;
    }
    return 0;
}

int FileDescriptor::writeCopy(const char *data, qint64 size, int from, qint64 offset) noexcept
{
    qint64 copied = 0;
    while (copied < size) {
        // The local offset leaves the position of `from` unmoved.
        loff_t at = offset + copied;
        const ssize_t done = ::copy_file_range(from, &at, m_fd, nullptr, size_t(size - copied), 0);
        if (done < 0 && errno == EINTR)
            continue;
        // Any refusal (EXDEV, EOPNOTSUPP, ENOSYS, EINVAL) or a source that shrank: memory
        // holds the bytes, and a failing target fails the write below the same way.
        if (done <= 0)
            break;
        copied += done;
    }
    // With size 10 and 6 copied, the last 4 bytes go out from data + 6.
    return writeAll(data + copied, size - copied);
}
