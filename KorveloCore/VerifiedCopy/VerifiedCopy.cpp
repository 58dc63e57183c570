#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy_Internal.h"

#include "KorveloCore/VerifiedCopy/Sha256.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopyFaults.h"
#include "KorveloCore/VerifiedCopy/XXH64.h"
#include "Platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VerifiedCopy {

using namespace Internal;

namespace {

// The source, opened for one pass that feeds both digests and every temporary.
class Source
{
public:
    Source(const QByteArray &native, const QString &shown)
        : m_path(shown)
        , m_file(::open(native.constData(), O_RDONLY | O_CLOEXEC))
    {
        if (!m_file.isOpen() || ::fstat(m_file.get(), &m_info) != 0)
            throw Failure::cantRead(m_path, errno);
        ::posix_fadvise(m_file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    const timespec &modified() const { return m_info.st_mtim; }

    // Fills `buffer` with the next chunk; 0 at the end.
    std::size_t read(char *buffer)
    {
        if (const int injected = injectedFault())
            throw Failure::cantRead(m_path, injected);
        for (;;) {
            const ssize_t got = ::read(m_file.get(), buffer, chunkSize);
            if (got > 0) {
                // Read pages are not needed again: keep a large ingest out of the cache.
                ::posix_fadvise(m_file.get(), m_offset, got, POSIX_FADV_DONTNEED);
                m_offset += got;
                return std::size_t(got);
            }
            if (got == 0)
                return 0;
            if (errno != EINTR)
                throw Failure::cantRead(m_path, errno);
        }
    }

    // A source that ends short of the size it had when opened was cut off under the copy
    // (a card pulled, a file truncated): its bytes are not the file's.
    void checkComplete() const
    {
        if (S_ISREG(m_info.st_mode) && m_offset < m_info.st_size)
            throw Failure::cantRead(m_path, EIO);
    }

private:
    int injectedFault() const
    {
        const VerifiedCopyFaults::Hooks *hooks = VerifiedCopyFaults::current();
        return hooks && hooks->sourceRead ? hooks->sourceRead(m_offset) : 0;
    }

    QString m_path;
    FileDescriptor m_file;
    struct stat m_info = {};
    off_t m_offset = 0;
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

    std::vector<Temporary> temporaries;
    temporaries.reserve(std::size_t(targets.size()));
    for (const QString &target : targets) {
        temporaries.emplace_back(target);
        temporaries.back().create();
    }

    Sha256 sha256;
    std::optional<XXH64> xxh64;
    if (xxhash)
        xxh64.emplace(0);
    const ChunkBuffer buffer = makeChunkBuffer();
    while (const std::size_t length = input.read(buffer.get())) {
        sha256.update(buffer.get(), length);
        if (xxh64)
            xxh64->update(buffer.get(), length);
        for (Temporary &temporary : temporaries)
            temporary.write(buffer.get(), length);
        if (progress)
            progress(std::int64_t(length));
    }
    input.checkComplete();
    const QString digest = sha256.finishHex();

    for (Temporary &temporary : temporaries)
        temporary.flush(input.modified());
    for (Temporary &temporary : temporaries) {
        if (temporary.readBack(buffer.get()) != digest)
            throw Failure::mismatch(temporary.target());
    }
    for (Temporary &temporary : temporaries)
        temporary.moveOntoTarget();
    flushFolders(targets);

    // Only now does the copy vouch for these bytes: a hash list fed earlier could name a
    // file that failed verification.
    if (xxh64)
        xxhash(xxh64->finalize());
    return digest;
}

} // namespace VerifiedCopy
