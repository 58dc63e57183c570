#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy_Internal.h"

#include "KorveloCore/VerifiedCopy/Sha256.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace VerifiedCopy::Internal {

namespace {

// O_DIRECT reads go to the device even when clean pages are cached. File systems that
// refuse it (tmpfs before Linux 6.6, some FUSE and network mounts) return EINVAL, at
// F_SETFL or at the first read; those are read through the dropped cache instead.
bool bypassCache(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
}

void useCache(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_DIRECT);
}

} // namespace

QString hashFromMedium(int fd, const QString &url, char *buffer)
{
    // Clean pages are dropped at once; any still dirty were flushed by the caller.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    bool direct = bypassCache(fd);
    Sha256 digest;
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, chunkSize, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EINVAL && direct) {
                useCache(fd);
                direct = false;
                continue;
            }
            throw Failure::cantRead(url, errno);
        }
        if (got == 0)
            break;
        digest.update(buffer, std::size_t(got));
        offset += got;
        // A short read can leave the next offset unaligned for O_DIRECT; it then fails
        // with EINVAL and the loop goes on through the cache.
    }
    if (!direct)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return digest.finishHex();
}

} // namespace VerifiedCopy::Internal

namespace VerifiedCopy {

QString hashFromDisk(const QString &url)
{
    FileDescriptor file(::open(QFile::encodeName(url).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        throw Failure::cantRead(url, errno);
    const Internal::ChunkBuffer buffer = Internal::makeChunkBuffer();
    return Internal::hashFromMedium(file.get(), url, buffer.get());
}

} // namespace VerifiedCopy
