#pragma once

#include "KorveloCore/Support/ByteEdits.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

// The AFCP trailer some newsroom programs append to a JPEG or TIFF file: a directory
// ("AXS!" big-endian, "AXS*" little-endian; a version, an entry count, then per entry a
// four-letter tag, a size and an offset) with its entries' data, closed by the signature
// again and the directory's offset. Every offset counts from the start of the file, so a
// rewrite that changes the length of what lies before the trailer must move them all.
// Pure; any thread.
namespace AfcpTrailer {

struct Entry
{
    QByteArrayView tag;
    qint64 offset = 0;
    qint64 size = 0;
};

struct Trailer
{
    qint64 start = 0; // of the directory, which begins the trailer
    bool littleEndian = false;
    QList<Entry> entries;
};

// The trailer that ends a file, with every entry's data inside it; none when there is
// none or it does not hold together.
std::optional<Trailer> find(QByteArrayView file);

// The file without its trailer.
QByteArrayView before(QByteArrayView file);

// Adds to `edits` the new offsets of the trailer that ends `file` when the edits, all made
// in front of it, change the length of what lies before it. Whether the file has a
// trailer that the edits keep: false without one, or when an edit reaches into it or an
// offset would outgrow its field.
bool follow(QByteArrayView file, ByteEdits &edits);

// Whether `edited` ends with a trailer holding the same entries as the one that ends
// `original`; true when `original` has none.
bool sameEntries(QByteArrayView original, QByteArrayView edited);

} // namespace AfcpTrailer
