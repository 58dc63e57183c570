#include "KorveloCore/FileFormats/MetadataBytes.h"

#include "KorveloCore/FileFormats/IptcTrailers.h"
#include "KorveloCore/FileFormats/JpegSegments.h"

#include <QFile>

#include <fcntl.h>

namespace MetadataBytes {

namespace {

// A trailer holds texts, an IIM block and small previews: one that claims to begin
// further from the end is damaged, and is not read.
constexpr qint64 largestTrailer = 16 * 1024 * 1024;

// Opens the file for pieces read where they lie: a JPEG's head and trailer, or the whole
// file in one read. The kernel's read-ahead would pull a megabyte or more of picture from
// the disk after the head of every photo of an opened folder.
bool openForPieces(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_RANDOM);
    return true;
}

std::optional<QByteArray> readFrom(QFile &file)
{
    if (!JpegSegments::isJpeg(file.peek(2))) {
        QByteArray bytes = file.readAll();
        return file.error() == QFileDevice::NoError ? std::optional<QByteArray>(bytes) : std::nullopt;
    }
    for (qint64 size = 256 * 1024;; size *= 4) {
        if (!file.seek(0))
            return std::nullopt;
        const QByteArray head = file.read(size);
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        const JpegSegments::Stop stop = JpegSegments::walk(head).stop;
        // A walk cut short by the end of the piece read goes on with a larger piece.
        if (head.size() < size || (stop != JpegSegments::Stop::EndOfData && stop != JpegSegments::Stop::BadLength))
            return head;
    }
}

} // namespace

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!openForPieces(file))
        return std::nullopt;
    return readFrom(file);
}

std::optional<WithEnd> readWithEnd(const QString &path)
{
    QFile file(path);
    if (!openForPieces(file))
        return std::nullopt;
    const auto bytes = readFrom(file);
    if (!bytes)
        return std::nullopt;
    const qint64 size = file.size();
    if (bytes->size() == size)
        return WithEnd{*bytes, *bytes, 0};
    WithEnd read{*bytes, {}, size};
    const auto start = IptcTrailers::start(size, [&file](qint64 at, qint64 length) {
        return file.seek(at) ? file.read(length) : QByteArray();
    });
    if (!start || *start >= size || size - *start > largestTrailer || !file.seek(*start))
        return read;
    const QByteArray end = file.read(size - *start);
    if (end.size() == size - *start)
        read = {*bytes, end, *start};
    return read;
}

} // namespace MetadataBytes
