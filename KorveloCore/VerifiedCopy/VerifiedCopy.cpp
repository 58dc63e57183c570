#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy_Internal.h"

#include "KorveloCore/VerifiedCopy/ChunkRing.h"
#include "KorveloCore/VerifiedCopy/Sha256.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopyFaults.h"
#include "KorveloCore/VerifiedCopy/XXH64.h"
#include "Platform/Files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VerifiedCopy {

namespace {

// The source, opened for one pass that feeds both digests and every temporary. It is
// read on the ring's thread, checked on the calling one once the reading has ended.
class Source
{
public:
    Source(const QByteArray &native, const QString &shown)
        : m_path(shown)
        , m_file(::open(native.constData(), O_RDONLY | O_CLOEXEC))
        , m_hooks(VerifiedCopyFaults::current())
    {
        if (!m_file.isOpen() || ::fstat(m_file.get(), &m_info) != 0)
            throw Failure::cantRead(m_path, errno);
        // Read past the cache where the file system allows it: no copy through the cache,
        // and a large ingest never pushes other programs' pages out.
        m_direct = Internal::bypassCache(m_file.get(), true);
        if (!m_direct)
            ::posix_fadvise(m_file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    const timespec &modified() const { return m_info.st_mtim; }

    // Fills `buffer` with the next chunk; 0 at the end.
    std::size_t read(char *buffer)
    {
        if (const int injected = m_hooks && m_hooks->sourceRead ? m_hooks->sourceRead(m_offset) : 0)
            throw Failure::cantRead(m_path, injected);
        for (;;) {
            const ssize_t got = ::read(m_file.get(), buffer, ChunkRing::chunkSize);
            if (got > 0) {
                // Read pages are not needed again: keep a large ingest out of the cache.
                if (!m_direct)
                    ::posix_fadvise(m_file.get(), m_offset, got, POSIX_FADV_DONTNEED);
                m_offset += got;
                return std::size_t(got);
            }
            if (got == 0)
                return 0;
            if (errno == EINTR)
                continue;
            // EINVAL: the file system takes no direct reads after all, or a short read left
            // the offset unaligned; the rest comes through the cache.
            if (errno == EINVAL && m_direct) {
                Internal::bypassCache(m_file.get(), false);
                m_direct = false;
                continue;
            }
            throw Failure::cantRead(m_path, errno);
        }
    }

    // A source that ends short of the size it had when opened, or is shorter by the time
    // its bytes are written, was cut off under the copy (a card pulled, a file truncated):
    // its bytes are not the file's. The second look matters because the reading runs
    // ahead of the writing.
    void checkComplete() const
    {
        if (!S_ISREG(m_info.st_mode))
            return;
        struct stat now;
        if (m_offset < m_info.st_size || ::fstat(m_file.get(), &now) != 0 || now.st_size < m_info.st_size)
            throw Failure::cantRead(m_path, EIO);
    }

private:
    QString m_path;
    FileDescriptor m_file;
    // Taken on the calling thread: the reads run on the ring's.
    const VerifiedCopyFaults::Hooks *m_hooks;
    struct stat m_info = {};
    bool m_direct = false;
    off_t m_offset = 0;
};

// The source's digests, fed chunk after chunk.
struct SourceDigests
{
    Sha256 sha256;
    std::optional<XXH64> xxh64;
};

// One read of the source, feeding every temporary on the calling thread and both digests
// on a thread of their own. SHA-256 (about 1.6 GB/s on one core) is often slower than a
// disk takes the writes, so the hashing may fall behind the writing: the temporaries are
// flushed while it catches up, and only the comparison with the read-back waits for it.
class SourcePass
{
public:
    SourcePass(Source &input, bool withXXH64)
        : m_ring([&input](char *buffer) { return input.read(buffer); }, 2)
    {
        if (withXXH64)
            m_digests.xxh64.emplace(0);
        m_hashed = std::async(std::launch::async, [this] { hashAll(); });
    }

    // A failed copy stops the reading and the hashing where they are.
    ~SourcePass()
    {
        m_ring.stop();
        if (m_hashed.valid())
            m_hashed.wait();
    }

    SourcePass(const SourcePass &) = delete;
    SourcePass &operator=(const SourcePass &) = delete;

    // Writes every chunk to every temporary as the ring reads it; returns once the source
    // is read whole and in every temporary.
    void writeTo(std::vector<Internal::Temporary> &temporaries, const Progress &progress)
    {
        for (std::span<const char> chunk = m_ring.next(writer); !chunk.empty(); chunk = m_ring.next(writer)) {
            for (Internal::Temporary &temporary : temporaries)
                temporary.write(chunk.data(), chunk.size());
            if (progress)
                progress(std::int64_t(chunk.size()));
        }
    }

    // The digests of the whole source, once the hashing has caught up.
    SourceDigests &digests()
    {
        m_hashed.get();
        return m_digests;
    }

private:
    static constexpr std::size_t writer = 0;
    static constexpr std::size_t hasher = 1;

    void hashAll()
    {
        try {
            for (std::span<const char> chunk = m_ring.next(hasher); !chunk.empty(); chunk = m_ring.next(hasher)) {
                m_digests.sha256.update(chunk.data(), chunk.size());
                if (m_digests.xxh64)
                    m_digests.xxh64->update(chunk.data(), chunk.size());
            }
        } catch (const Failure &) {
            // The writer meets the same failure of the source and reports it.
        }
    }

    ChunkRing m_ring;
    SourceDigests m_digests;
    std::future<void> m_hashed;
};

void refuseExistingTargets(const QStringList &targets)
{
    for (const QString &target : targets) {
        struct stat info;
        // lstat: a dangling symlink is a taken name too.
        if (::lstat(QFile::encodeName(target).constData(), &info) == 0)
            throw Failure::exists(target);
    }
}

// Only targets whose names are on the medium count as copied, so every folder that
// received one is flushed before the copy is reported verified.
void flushFolders(const QStringList &targets)
{
    QSet<QString> flushed;
    for (const QString &target : targets) {
        const QString folder = QFileInfo(target).absolutePath();
        if (flushed.contains(folder))
            continue;
        if (const int error = AtomicFile::syncFolder(folder))
            throw Failure::cantWrite(target, error);
        flushed.insert(folder);
    }
}

} // namespace

QString copy(const QString &source, const QStringList &targets, const Progress &progress, const XXHashSink &xxhash)
{
    return copy(QFile::encodeName(source), source, targets, progress, xxhash);
}

QString copy(const QByteArray &source, const QString &shown, const QStringList &targets, const Progress &progress,
             const XXHashSink &xxhash)
{
    refuseExistingTargets(targets);
    Source input(source, shown);

    std::vector<Internal::Temporary> temporaries;
    temporaries.reserve(std::size_t(targets.size()));
    for (const QString &target : targets) {
        temporaries.emplace_back(target);
        temporaries.back().create();
    }

    SourcePass pass(input, bool(xxhash));
    pass.writeTo(temporaries, progress);
    input.checkComplete();
    for (Internal::Temporary &temporary : temporaries)
        temporary.flush(input.modified());
    SourceDigests &digests = pass.digests();
    const QString digest = digests.sha256.finishHex();

    for (Internal::Temporary &temporary : temporaries) {
        if (temporary.readBack() != digest)
            throw Failure::mismatch(temporary.target());
    }
    for (Internal::Temporary &temporary : temporaries)
        temporary.moveOntoTarget();
    flushFolders(targets);

    // Only now does the copy vouch for these bytes: a hash list fed earlier could name a
    // file that failed verification.
    if (digests.xxh64)
        xxhash(digests.xxh64->finalize());
    return digest;
}

} // namespace VerifiedCopy
