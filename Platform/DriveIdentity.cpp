/*
 * Keeps a drive's id as a UUID in a small file at its root. Reading by path and reading by
 * descriptor end in the same parser, which turns the bytes into a normalised id or none. Marking
 * reads first and writes a fresh id only when that read gave none.
 */
#include "Platform/DriveIdentity.h"

#include "Platform/AtomicFile.h"
#include "Platform/FileDescriptor.h"
#include "Platform/PlatformLog.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace DriveIdentity {

namespace {

// A mark is a UUID and a newline; anything longer is not one, so a larger file is never
// read whole.
constexpr qsizetype markSize = 64;

std::optional<QString> parsedMark(const QByteArray &bytes)
{
    const QUuid id = QUuid::fromString(QString::fromLatin1(bytes.trimmed()));
    // Text that doesn't parse gives the null UUID, so garbage and an all-zero id both count as no
    // mark.
    if (id.isNull())
        return std::nullopt;
    return id.toString(QUuid::WithoutBraces);
}

} // namespace

std::optional<QString> readAt(int rootFolder)
{
    // A link under the mark's name is refused, so the id can't come from a file elsewhere.
    const FileDescriptor file(
        ::openat(rootFolder, QFile::encodeName(fileName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    // One byte more than a mark may have: a count of 65 shows that the file is too long.
    char buffer[markSize + 1];
    ssize_t count = 0;
    do
        count = ::read(file.get(), buffer, sizeof buffer);
    while (count < 0 && errno == EINTR);
    if (count <= 0 || count > markSize)
        return std::nullopt;
    return parsedMark(QByteArray(buffer, count));
}

std::optional<QString> read(const QString &driveRoot)
{
    const FileDescriptor root(::open(QFile::encodeName(driveRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0)
        return std::nullopt;
    return readAt(root.get());
}

std::optional<QString> mark(const QString &driveRoot)
{
    if (std::optional<QString> carried = read(driveRoot))
        return carried;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        AtomicFile::create(driveRoot + QLatin1Char('/') + fileName, id.toLatin1() + '\n');
        return id;
    } catch (const AtomicFile::Failure &failure) {
        if (failure.error() == EEXIST)
            return read(driveRoot); // marked by another chooser a moment ago
        qCWarning(lcPlatform) << "Drive not marked:" << failure.what();
        return std::nullopt;
    }
}

} // namespace DriveIdentity
