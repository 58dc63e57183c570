/*
 * Keeps chosen files out of the Linux page cache and counts how much of a file is in it. A test
 * puts or drops a file, lets a reader at it, then asks how many pages came in. Each call opens the
 * path afresh, so the kernel's cache is the only state they share.
 */
#include "tests/support/PageCache.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace PageCache {

bool putUncached(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // The advice passes over dirty pages, so the data must reach the disk first; a length of 0
    // means up to the file's end.
    return ::fdatasync(file.handle()) == 0 && ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED) == 0;
}

void drop(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
}

std::optional<qint64> pagesFrom(const QString &path, qint64 from)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    const long page = ::sysconf(_SC_PAGESIZE);
    // Mapping without touching the memory reads nothing in, so the count isn't disturbed.
    void *mapped = ::mmap(nullptr, size_t(file.size()), PROT_READ, MAP_SHARED, file.handle(), 0);
    if (mapped == MAP_FAILED)
        return std::nullopt;
    // Rounded up to whole pages: with 4096-byte pages, 10000 bytes need 3 entries.
    std::vector<unsigned char> resident(size_t((file.size() + page - 1) / page));
    const bool told = ::mincore(mapped, size_t(file.size()), resident.data()) == 0;
    ::munmap(mapped, size_t(file.size()));
    if (!told || from / page > qint64(resident.size()))
        return std::nullopt;
    // Only the lowest bit of each entry is defined. `from` rounds down to its page, so 5000 counts
    // from page 1.
    return std::count_if(resident.begin() + from / page, resident.end(), [](unsigned char in) { return in & 1; });
}

} // namespace PageCache
