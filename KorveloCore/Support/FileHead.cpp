#include "KorveloCore/Support/FileHead.h"

#include "KorveloCore/Support/ReadBuffer.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ImageSource's heads are 64 KB.
constexpr qsizetype keptHeadBytes = 1024 * 1024;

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
        thread_local ReadBuffer buffer(keptHeadBytes);
        head.bytes = buffer.read(fd, 0, qsizetype(std::min<qint64>(status.st_size, limit)));
    }
    ::close(fd);
    return head;
}
