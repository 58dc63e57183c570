// The user's word list file: read whole, cached by path and modification time.
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Errors/SystemError.h"
#include "Platform/Text/TextDecoding.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FieldMemory {

namespace {

// Far beyond any list of names and places, but a video picked by mistake is refused
// rather than read into memory.
constexpr qint64 largestListFile = 64 * 1024 * 1024;

struct FileCache
{
    QString path;
    std::optional<qint64> mtime; // nanoseconds; none when the attributes can't be read
    QStringList lines;
};

std::optional<FileCache> &fileCache()
{
    static std::optional<FileCache> cache; // main thread only
    return cache;
}

ListFileError failure(const QString &path, const QString &reason)
{
    return ListFileError(QStringLiteral("“%1” can't be used as a word list: %2").arg(FileName::name(path), reason));
}

std::optional<qint64> modificationTime(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

QByteArray readWhole(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw failure(path, SystemError::describe(errno));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        throw failure(path, SystemError::describe(errno));
    if (!S_ISREG(status.st_mode))
        throw failure(path, QStringLiteral("it isn't a file."));
    if (status.st_size > largestListFile)
        throw failure(path, QStringLiteral("it is larger than 64 MB."));

    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw failure(path, SystemError::describe(errno));
        if (count == 0)
            return bytes;
        if (bytes.size() + count > largestListFile)
            throw failure(path, QStringLiteral("it is larger than 64 MB."));
        bytes.append(buffer, count);
    }
}

QStringList entries(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\n\v\f\r\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const QString &piece : text.split(lineBreak)) {
        const QString line = UnicodeText::trimSpaces(piece);
        if (!line.isEmpty() && !line.startsWith(QLatin1String("//")))
            lines.append(line);
    }
    return lines;
}

} // namespace

QStringList readListFile(const QString &path)
{
    const std::optional<QString> text = TextDecoding::userText(readWhole(path));
    // A NUL never stands in a text file; UTF-16 without its byte-order mark, or a binary
    // file, is full of them.
    if (!text || text->contains(QChar(0)))
        throw failure(path, QStringLiteral("it isn't a text file in UTF-8, UTF-16 or Mac OS Roman."));
    return entries(*text);
}

QStringList fileLines(const Defaults &settings)
{
    const std::optional<QString> path = listFile(settings);
    if (!path || path->isEmpty())
        return {};
    const std::optional<qint64> mtime = modificationTime(*path);
    std::optional<FileCache> &cache = fileCache();
    if (cache && cache->path == *path && cache->mtime == mtime)
        return cache->lines;

    QStringList lines;
    try {
        lines = readListFile(*path);
    } catch (const ListFileError &) {
        // Typing help goes on without the list; the settings window tells why.
    }
    cache = FileCache{*path, mtime, lines};
    return lines;
}

} // namespace FieldMemory
