#include "KorveloCore/Support/FileHead.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray &threadBuffer()
{
    thread_local QByteArray buffer;
    return buffer;
}

// The file's first bytes, until `size` are read, the file ends or a read fails.
qsizetype readFully(int fd, char *into, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, into + done, size_t(size - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

} // namespace

FileHead FileHead::read(const QString &path, qsizetype limit)
{
    FileHead head;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return head;
    struct stat status = {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
        head.fileSize = status.st_size;
        const auto wanted = qsizetype(std::min<qint64>(status.st_size, limit));
        QByteArray &buffer = threadBuffer();
        // Neither way clears the bytes the read overwrites.
        if (!buffer.isDetached() || buffer.capacity() < wanted)
            buffer = QByteArray(wanted, Qt::Uninitialized);
        else
            buffer.resize(wanted);
        buffer.resize(readFully(fd, buffer.data(), wanted));
        head.bytes = buffer;
    }
    ::close(fd);
    return head;
}
