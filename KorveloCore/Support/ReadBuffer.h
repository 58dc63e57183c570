#pragma once

#include <QByteArray>

// One buffer that a thread reads file bytes into again and again, so that reading many
// files faults in no fresh pages for each. The bytes are handed out as an implicitly shared
// value; a buffer still held by an earlier read is never written over (the read takes a
// fresh one, kept from then on). The buffer grows to the largest read, but one grown beyond
// `keptBytes` is let go once its holders are done, so one large file pins no memory.
//
// Thread: one object per thread and purpose (`thread_local`); never shared.
class ReadBuffer
{
public:
    explicit ReadBuffer(qsizetype keptBytes) : m_keptBytes(keptBytes) {}

    // Up to `size` bytes of the open file `fd` from `offset`: fewer where the file ends or
    // a read fails.
    QByteArray read(int fd, qint64 offset, qsizetype size);
    // The same read into the buffer itself, for a caller that changes the bytes where they
    // lie: this thread's own until its next read, and kept whatever its size.
    QByteArray &readInPlace(int fd, qint64 offset, qsizetype size);

private:
    void fill(int fd, qint64 offset, qsizetype size);

    QByteArray m_buffer;
    qsizetype m_keptBytes;
};
