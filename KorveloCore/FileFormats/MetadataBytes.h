#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes of a photo file that hold its metadata, for readers that must not load a
// whole picture: a JPEG's up to its first scan (read in growing pieces, so a file of
// many megabytes costs a few kilobytes), any other file whole. Only reads; any thread.
namespace MetadataBytes {

// Absent when the file can't be opened or read.
std::optional<QByteArray> read(const QString &path);

// What read() gives, and the file's end from `endOffset` on, which holds the AFCP trailer
// (AfcpTrailer) that some programs append after a JPEG's image data: the whole file when
// it was read whole, else its trailer alone, or nothing when it has none or one too large
// to be metadata.
struct WithEnd
{
    QByteArray bytes;
    QByteArray end;
    qint64 endOffset = 0;
};
std::optional<WithEnd> readWithEnd(const QString &path);

} // namespace MetadataBytes
