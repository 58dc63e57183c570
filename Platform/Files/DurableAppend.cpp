#include "Platform/Files/DurableAppend.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Files/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableAppend {

namespace {

// Read as well as write, so the last byte can be checked; O_APPEND puts every write at
// the end, whoever else appends.
constexpr int appendFlags = O_RDWR | O_APPEND | O_CLOEXEC;

// Opens the file, creating it when missing; `created` tells whether this call made it.
// Returns the descriptor, or -1 with errno set. O_EXCL never creates through a link
// planted at the name; when another writer creates the file between our two calls, the
// second round opens theirs. A link to nowhere fails both rounds with EEXIST.
int openOrCreate(const QByteArray &path, bool &created)
{
    created = false;
    for (int round = 0; round < 2; ++round) {
        const int existing = ::open(path.constData(), appendFlags);
        if (existing >= 0 || errno != ENOENT)
            return existing;
        const int made = ::open(path.constData(), appendFlags | O_CREAT | O_EXCL, 0644);
        if (made >= 0 || errno != EEXIST) {
            created = made >= 0;
            return made;
        }
    }
    return -1;
}

// A crash part-way through an earlier append (a power cut, a full disk) can leave a last
// line without its line feed; appending straight after it would glue the next record onto
// that fragment and lose both.
bool endsMidLine(int fd)
{
    struct stat info;
    char last = '\n';
    return ::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1
        && last != '\n';
}

int writeLines(FileDescriptor &file, const QByteArray &lines)
{
    const QByteArray bytes = endsMidLine(file.get()) ? '\n' + lines : lines;
    if (int error = file.writeAll(bytes.constData(), bytes.size()))
        return error;
    if (int error = AtomicFile::syncData(file.get()))
        return error;
    return file.close();
}

} // namespace

std::optional<Failure> appendLines(const QString &path, const QByteArray &lines)
{
    Q_ASSERT(lines.endsWith('\n'));
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray name = QFile::encodeName(path);
    if (int error = DurableFolders::make(folder))
        return Failure{Step::Open, error};
    bool created = false;
    FileDescriptor file(openOrCreate(name, created));
    if (!file.isOpen())
        return Failure{Step::Open, errno};
    if (int error = writeLines(file, lines))
        return Failure{Step::Write, error};
    if (created) {
        if (int error = AtomicFile::syncFolder(folder))
            return Failure{Step::Write, error};
    }
    return std::nullopt;
}

} // namespace DurableAppend
