/*
 * Fills a reusable buffer from a given file position without moving the descriptor's own offset.
 * Both public reads share one fill and differ in how they hand the buffer out.
 */
#include "KorveloCore/Support/ReadBuffer.h"

#include <cerrno>
#include <unistd.h>

namespace {

qsizetype readFully(int fd, qint64 offset, char *into, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, into + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // End of file or an error: what has arrived so far is kept.
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

} // namespace

void ReadBuffer::fill(int fd, qint64 offset, qsizetype size)
{
    // Neither way clears the bytes the read overwrites.
    if (!m_buffer.isDetached() || m_buffer.capacity() < size)
        m_buffer = QByteArray(size, Qt::Uninitialized);
    else
        m_buffer.resize(size);
    m_buffer.resize(readFully(fd, offset, m_buffer.data(), size));
}

QByteArray &ReadBuffer::readInPlace(int fd, qint64 offset, qsizetype size)
{
    fill(fd, offset, size);
    return m_buffer;
}

QByteArray ReadBuffer::read(int fd, qint64 offset, qsizetype size)
{
    fill(fd, offset, size);
    QByteArray bytes = m_buffer;
    // `bytes` still shares the block, so it is freed with its last holder.
    if (m_buffer.capacity() > m_keptBytes)
        m_buffer = QByteArray();
    return bytes;
}
