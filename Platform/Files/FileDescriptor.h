#pragma once

#include <QtGlobal>

// An open file descriptor, closed when it goes out of scope. Movable, not copyable.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) noexcept : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor &&other) noexcept;
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const noexcept { return m_fd; }
    bool isOpen() const noexcept { return m_fd >= 0; }

    // Closes now and returns 0 or the errno value: a write error some file systems (NFS)
    // only report at close must reach the caller.
    int close() noexcept;

    // Writes every byte, going on after short and interrupted writes. Returns 0 or the
    // errno value.
    int writeAll(const char *data, qint64 size) noexcept;

    // Writes `data`, which are the bytes of the open file `from` from `offset` on, read
    // before: the kernel copies them from that file's cached pages, which costs a fraction
    // of copying them in from memory. Where it can't copy between the two files (other
    // file systems, an old kernel) or `from` ends early, the rest is written from `data`.
    // A caller that must be sure of what landed reads it back. Returns 0 or the errno value.
    int writeCopy(const char *data, qint64 size, int from, qint64 offset) noexcept;

private:
    int m_fd;
};
