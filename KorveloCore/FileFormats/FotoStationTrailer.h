#pragma once

#include "KorveloCore/Support/ByteEdits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The FotoStation trailer an archive program appends to a JPEG: records one after another,
// each its data followed by a footer of a tag (2 bytes), the record's size with the footer
// (4 bytes) and the signature A1 B2 C3 D4, all big-endian. It is read from the file's end
// backwards. It holds sizes only, no offsets, so it moves with the file as it is. Pure; any
// thread.
namespace FotoStationTrailer {

// The record that holds an IPTC-IIM block.
inline constexpr quint16 iptcTag = 1;
inline constexpr qint64 footerSize = 10;

// A record.
struct Entry
{
    quint16 tag = 0;
    qint64 offset = 0; // of its data, from the start of the file
    qint64 size = 0;   // of its data
};

struct Trailer
{
    qint64 start = 0;     // of the first record's data
    QList<Entry> entries; // the records, in the file's order
};

// The trailer that ends a file; none when there is none or its first footer does not hold
// together. `file` holds the file's bytes from `offset` to its end.
std::optional<Trailer> find(QByteArrayView file, qint64 offset = 0);

// The data of the first record with `tag` in that trailer, a view into `file`.
std::optional<QByteArrayView> entry(QByteArrayView file, quint16 tag, qint64 offset = 0);

// The size of the record, footer included, that the footer ending `lastBytes` closes; none
// when they end with no footer.
std::optional<qint64> recordSize(QByteArrayView lastBytes);

// Adds to `edits`, all made in front of the trailer that ends `file`, the first record with
// `tag` holding `data`. False, with `edits` as they were, when the trailer holds no such
// record or an edit reaches into it.
bool withEntry(QByteArrayView file, quint16 tag, const QByteArray &data, ByteEdits &edits);

// New data for the first record with `tag`.
struct Change
{
    quint16 tag = 0;
    QByteArrayView data;
};

// Whether `edited` ends with a trailer holding the same records as the one that ends
// `original`, except for the data `change` gives one of them; true when `original` has
// none.
bool sameEntries(QByteArrayView original, QByteArrayView edited, const std::optional<Change> &change = std::nullopt);

} // namespace FotoStationTrailer
