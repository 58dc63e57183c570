/*
 * Owns one file descriptor, with -1 standing for none: a move hands it over, and destruction or
 * assignment closes what was held.
 */
#include "Platform/FileDescriptor.h"

#include <cerrno>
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
    // The member becomes -1 before the call, so even a failed close is not repeated on a number
    // that may by then belong to another file.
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
        // No progress without an error would loop forever, so it is reported as a full disk.
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= written;
    }
    return 0;
}
