#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy_Internal.h"

#include "KorveloCore/VerifiedCopy/ChunkRing.h"
#include "KorveloCore/VerifiedCopy/Sha256.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopyFaults.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <functional>
#include <span>
#include <fcntl.h>
#include <unistd.h>

namespace VerifiedCopy::Internal {

namespace {

// Reads a file from its medium, chunk after chunk. O_DIRECT reads go to the device even
// when clean pages are cached. File systems that refuse it (tmpfs before Linux 6.6, some
// FUSE and network mounts) return EINVAL, at F_SETFL or at the first read; those are read
// through the dropped cache instead.
class MediumReader
{
public:
    MediumReader(int fd, const QString &url)
        : m_fd(fd)
        , m_url(url)
        , m_hooks(VerifiedCopyFaults::current())
    {
        // Clean pages are dropped at once; any still dirty were flushed by the caller.
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
        m_direct = bypassCache(m_fd, true);
    }

    // Fills `buffer` with the next chunk; 0 at the end.
    std::size_t read(char *buffer)
    {
        if (const int injected = m_hooks && m_hooks->mediumRead ? m_hooks->mediumRead(m_offset) : 0)
            throw Failure::cantRead(m_url, injected);
        for (;;) {
            const ssize_t got = ::pread(m_fd, buffer, ChunkRing::chunkSize, m_offset);
            if (got >= 0) {
                m_offset += got;
                return std::size_t(got);
            }
            if (errno == EINTR)
                continue;
            // A short read can leave the next offset unaligned for O_DIRECT; it then fails
            // with EINVAL and the rest is read through the cache.
            if (errno == EINVAL && m_direct) {
                bypassCache(m_fd, false);
                m_direct = false;
                continue;
            }
            throw Failure::cantRead(m_url, errno);
        }
    }

    // Leaves no page of the file cached by a read that went through the cache.
    void dropCache() const
    {
        if (!m_direct)
            ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
    }

private:
    int m_fd;
    QString m_url;
    // Taken on the calling thread: the reads run on the ring's.
    const VerifiedCopyFaults::Hooks *m_hooks;
    bool m_direct = false;
    off_t m_offset = 0;
};

// Hands the file's chunks, as read from the medium, to `use` in order until it returns
// false or the file ends, then leaves none of its pages cached.
void readFromMedium(int fd, const QString &url, const std::function<bool(std::span<const char>)> &use)
{
    MediumReader medium(fd, url);
    {
        ChunkRing ring([&medium](char *buffer) { return medium.read(buffer); });
        for (std::span<const char> chunk = ring.next(); !chunk.empty(); chunk = ring.next()) {
            if (!use(chunk))
                break;
        }
    }
    medium.dropCache();
}

FileDescriptor openToRead(const QString &url)
{
    FileDescriptor file(::open(QFile::encodeName(url).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        throw Failure::cantRead(url, errno);
    return file;
}

} // namespace

QString hashFromMedium(int fd, const QString &url)
{
    Sha256 digest;
    readFromMedium(fd, url, [&digest](std::span<const char> chunk) {
        digest.update(chunk.data(), chunk.size());
        return true;
    });
    return digest.finishHex();
}

} // namespace VerifiedCopy::Internal

namespace VerifiedCopy {

QString hashFromDisk(const QString &url)
{
    const FileDescriptor file = Internal::openToRead(url);
    return Internal::hashFromMedium(file.get(), url);
}

bool holdsOnDisk(const QString &url, QByteArrayView expected)
{
    const FileDescriptor file = Internal::openToRead(url);
    qsizetype compared = 0;
    bool same = true;
    Internal::readFromMedium(file.get(), url, [&](std::span<const char> chunk) {
        const auto length = qsizetype(chunk.size());
        same = length <= expected.size() - compared && std::memcmp(chunk.data(), expected.data() + compared, chunk.size()) == 0;
        compared += length;
        return same;
    });
    return same && compared == expected.size();
}

} // namespace VerifiedCopy
