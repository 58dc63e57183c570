#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy_Internal.h"

#include "KorveloCore/VerifiedCopy/VerifiedCopyFaults.h"
#include "KorveloCore/Support/Leftovers.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/ExclusiveRename.h"
#include "Platform/Files/FileSystemFaults.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VerifiedCopy::Internal {

namespace {

QString randomTag()
{
    if (const FileSystemFaults::Hooks *hooks = FileSystemFaults::current(); hooks && hooks->temporaryTag)
        return hooks->temporaryTag();
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

// ".kv-partial-", a random tag, "-" and the target's name, shortened where needed so the
// whole name stays within NAME_MAX bytes.
QString temporaryPath(const QString &target)
{
    const QFileInfo info(target);
    const QString head = Leftovers::partialCopy + randomTag() + QLatin1Char('-');
    QString name = info.fileName();
    while (!name.isEmpty() && QFile::encodeName(head + name).size() > NAME_MAX)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return info.path() + QLatin1Char('/') + head + name;
}

} // namespace

Temporary::Temporary(QString target)
    : m_target(std::move(target))
{
}

Temporary::Temporary(Temporary &&other) noexcept
    : m_target(std::move(other.m_target))
    , m_path(std::move(other.m_path))
    , m_file(std::move(other.m_file))
    , m_created(other.m_created)
    , m_placed(other.m_placed)
    , m_written(other.m_written)
    , m_lastChunk(other.m_lastChunk)
    , m_writeBehind(other.m_writeBehind)
    , m_direct(other.m_direct)
{
    other.m_created = false;
}

Temporary::~Temporary()
{
    m_file.close();
    if (m_created && !m_placed)
        ::unlink(QFile::encodeName(m_path).constData());
}

void Temporary::create()
{
    // A fresh random name almost never collides; a few tries cover the rest.
    for (int attempt = 0;; ++attempt) {
        m_path = temporaryPath(m_target);
        const int fd = Leftovers::createInUse(m_path, O_RDWR, 0644);
        if (fd >= 0) {
            m_file = FileDescriptor(fd);
            m_created = true;
            m_direct = bypassCache(fd, true);
            return;
        }
        if (errno != EEXIST || attempt == 8)
            throw Failure::cantWrite(m_target, errno);
    }
}

// Whole blocks go straight from the ring's buffer to the medium (O_DIRECT): no copy into
// the cache, nothing dirty left behind, and the medium writes one chunk while the next is
// read. What O_DIRECT can't take (the last part block of a file, anything after it, a file
// system that refuses it) goes through the cache and is written behind.
void Temporary::write(const char *bytes, std::size_t length)
{
    const std::int64_t start = m_written;
    while (length > 0) {
        const std::size_t piece = m_direct ? directPart(bytes, length) : length;
        if (piece == 0) {
            useCache();
            continue;
        }
        const ssize_t written = ::write(m_file.get(), bytes, piece);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // EINVAL: the file system wants another alignment, or takes no direct writes
            // after all.
            if (errno == EINVAL && m_direct) {
                useCache();
                continue;
            }
            throw Failure::cantWrite(m_target, errno);
        }
        // A regular file that takes nothing more has run out of room.
        if (written == 0)
            throw Failure::cantWrite(m_target, ENOSPC);
        bytes += written;
        length -= std::size_t(written);
        m_written += written;
    }
    if (!m_direct)
        writeBehind(start, m_written - start);
}

// How much of `length` O_DIRECT takes from here: the whole blocks, when the file's end and
// the buffer are aligned; 0 otherwise. A file's size is rarely a whole number of blocks, so
// only its last part block goes through the cache, not the whole last chunk: a file smaller
// than a chunk would otherwise be written through the cache whole.
std::size_t Temporary::directPart(const char *bytes, std::size_t length) const
{
    if (m_written % directAlignment != 0 || reinterpret_cast<std::uintptr_t>(bytes) % directAlignment != 0)
        return 0;
    return length - length % directAlignment;
}

void Temporary::useCache()
{
    bypassCache(m_file.get(), false);
    m_direct = false;
}

// Starts the medium writing each chunk as soon as it is in the cache and, one chunk
// later, waits for it and drops its pages: the copy keeps at most two chunks of dirty
// cache, the final flush has little left to do, and a large ingest never pushes other
// programs' pages out. Errors surface here rather than being lost to the later flush.
void Temporary::writeBehind(std::int64_t start, std::int64_t length)
{
    if (!m_writeBehind)
        return;
    const int fd = m_file.get();
    int result = ::sync_file_range(fd, start, length, SYNC_FILE_RANGE_WRITE);
    if (result == 0 && m_lastChunk >= 0) {
        result = ::sync_file_range(fd, m_lastChunk, start - m_lastChunk,
                                   SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        if (result == 0)
            ::posix_fadvise(fd, m_lastChunk, start - m_lastChunk, POSIX_FADV_DONTNEED);
    }
    m_lastChunk = start;
    if (result == 0)
        return;
    // File systems without it (some FUSE mounts) say so; the final flush then does it all.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == ESPIPE) {
        m_writeBehind = false;
        return;
    }
    throw Failure::cantWrite(m_target, errno);
}

void Temporary::flush(const timespec &modified)
{
    // The date is set before the flush so the target never shows another one, and the
    // flush carries it to the medium with the data. A refusal is harmless.
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ::futimens(m_file.get(), times);
    if (const int error = AtomicFile::syncData(m_file.get()))
        throw Failure::cantWrite(m_target, error);
}

QString Temporary::readBack()
{
    if (const VerifiedCopyFaults::Hooks *hooks = VerifiedCopyFaults::current(); hooks && hooks->beforeReadBack)
        hooks->beforeReadBack(m_path);
    // The descriptor that wrote the bytes reads them back, so what is verified is the
    // very file that is renamed into place.
    return hashFromMedium(m_file.get(), m_target);
}

void Temporary::moveOntoTarget()
{
    // A second descriptor of the same open file keeps it marked in use until it has its
    // final name, so a sweep of leftovers can't take it between the close and the rename.
    const FileDescriptor inUse(::dup(m_file.get()));
    if (const int error = m_file.close())
        throw Failure::cantWrite(m_target, error);
    const int error = ExclusiveRename::rename(m_path, m_target);
    if (error == EEXIST)
        throw Failure::exists(m_target);
    if (error != 0)
        throw Failure::cantWrite(m_target, error);
    m_placed = true;
}

} // namespace VerifiedCopy::Internal
