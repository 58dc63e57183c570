#pragma once

#include "KorveloCore/Support/ByteEdits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The AFCP trailer some newsroom programs and cameras append to a JPEG or TIFF file: a
// directory ("AXS!" big-endian, "AXS*" little-endian; a version, an entry count, then per
// entry a four-letter tag, a size and an offset) with its entries' data, closed by the
// signature again and the directory's offset. Every offset counts from the start of the
// file, so a rewrite that changes the length of what lies before the trailer must move
// them all. Pure; any thread.
namespace AfcpTrailer {

// The entry that holds an IPTC-IIM block.
inline const QByteArrayView iptcTag("IPTC", 4);
// The closing record: the signature, the directory's offset and 4 reserved bytes.
inline constexpr qint64 closingSize = 12;

struct Entry
{
    QByteArrayView tag;
    qint64 offset = 0; // from the start of the file
    qint64 size = 0;
};

struct Trailer
{
    qint64 start = 0; // of the directory, which begins the trailer
    bool littleEndian = false;
    QList<Entry> entries;
};

// The trailer that ends a file, with every entry's data inside it; none when there is
// none or it does not hold together. `file` holds the file's bytes from `offset` to its
// end: the whole file, or only its end where a reader spares the image data.
std::optional<Trailer> find(QByteArrayView file, qint64 offset = 0);

// The data of the first entry with `tag` in that trailer, a view into `file`.
std::optional<QByteArrayView> entry(QByteArrayView file, QByteArrayView tag, qint64 offset = 0);

// Where the trailer begins whose closing record ends `lastBytes`, a file's last bytes;
// none when they end with no closing record.
std::optional<qint64> start(QByteArrayView lastBytes);

// The file without its trailer.
QByteArrayView before(QByteArrayView file);

// Adds to `edits` the new offsets of the trailer that ends `file` when the edits, all made
// in front of it, change the length of what lies before it. Whether the file has a
// trailer that the edits keep: false without one, or when an edit reaches into it or an
// offset would outgrow its field.
bool follow(QByteArrayView file, ByteEdits &edits);

// Adds to `edits`, all made in front of the trailer that ends `file`, the trailer laid out
// anew where the edits move it: the first entry with `tag` holds `data`, every other entry
// its own data, in their order. False, with `edits` as they were, when the trailer holds
// no such entry, an edit reaches into it or an offset would outgrow its field.
bool withEntry(QByteArrayView file, QByteArrayView tag, const QByteArray &data, ByteEdits &edits);

// New data for the first entry with `tag`.
struct Change
{
    QByteArrayView tag;
    QByteArrayView data;
};

// Whether `edited` ends with a trailer holding the same entries as the one that ends
// `original`, except for the data `change` gives one of them; true when `original` has
// none.
bool sameEntries(QByteArrayView original, QByteArrayView edited, const std::optional<Change> &change = std::nullopt);

} // namespace AfcpTrailer
