#include "Platform/Drives/MarkFile.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/FileDescriptor.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace MarkFile {

namespace {

// A mark is a UUID and a newline; anything longer is not one, so a larger file is never
// read whole.
constexpr qsizetype markSize = 64;

std::optional<QString> parsedMark(const QByteArray &bytes)
{
    const QUuid id = QUuid::fromString(QString::fromLatin1(bytes.trimmed()));
    if (id.isNull())
        return std::nullopt;
    return id.toString(QUuid::WithoutBraces);
}

} // namespace

std::optional<QString> readAt(int folder, const QString &fileName)
{
    const FileDescriptor file(::openat(folder, QFile::encodeName(fileName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    char buffer[markSize + 1];
    ssize_t count = 0;
    do
        count = ::read(file.get(), buffer, sizeof buffer);
    while (count < 0 && errno == EINTR);
    if (count <= 0 || count > markSize)
        return std::nullopt;
    return parsedMark(QByteArray(buffer, count));
}

QString markAt(int folder, const QString &fileName, const QString &shownFolder)
{
    if (std::optional<QString> carried = readAt(folder, fileName))
        return *carried;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        // Through the descriptor: the file lands in that very folder.
        AtomicFile::create(QStringLiteral("/proc/self/fd/%1/").arg(folder) + fileName, id.toLatin1() + '\n');
        return id;
    } catch (const AtomicFile::Failure &failure) {
        if (failure.error() == EEXIST)
            if (std::optional<QString> carried = readAt(folder, fileName))
                return *carried; // marked by another chooser a moment ago
        throw AtomicFile::failure(shownFolder + QLatin1Char('/') + fileName, failure.error());
    }
}

} // namespace MarkFile
