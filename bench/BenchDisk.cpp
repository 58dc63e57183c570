/*
 * Picks the benchmarks' folder from the environment and gets a file's pages out of the cache.
 */
#include "bench/BenchDisk.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace BenchDisk {

QString root()
{
    // An empty KV_BENCH_DIR counts as unset.
    const QString folder = qEnvironmentVariable("KV_BENCH_DIR");
    return folder.isEmpty() ? QStringLiteral("/var/tmp") : folder;
}

QString folderTemplate()
{
    return root() + QStringLiteral("/korvelo-bench-XXXXXX");
}

// Dirty pages are not dropped: the flush comes first.
void dropCache(const QString &path)
{
    // Read-only access is enough for both calls below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

} // namespace BenchDisk
