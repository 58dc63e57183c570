#pragma once

#include "KorveloCore/Support/ByteEdits.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

// The trailers that newsroom and archive programs append after a JPEG's image data to hold
// an IPTC-IIM block of their own: AFCP (AfcpTrailer) and FotoStation (FotoStationTrailer).
// Readers that know a trailer show its values beside the standard block's, so whatever
// keeps one in step keeps either. A file's trailer is the AFCP one when it ends with one,
// else the FotoStation one. Pure; any thread.
namespace IptcTrailers {

// The data of the trailer's IIM block, a view into `file`, which holds the file's bytes
// from `offset` to its end; none without a trailer or a block in it.
std::optional<QByteArrayView> block(QByteArrayView file, qint64 offset = 0);

// Adds to `edits`, all made in front of the trailer, the trailer with `data` for its block.
// False, with `edits` as they were, when the trailer can't take it (see each trailer's
// withEntry).
bool withBlock(QByteArrayView file, const QByteArray &data, ByteEdits &edits);

// Whether `edited` ends with the trailer that ends `original`, its block holding `newBlock`
// when given; true when `original` has none.
bool sameEntries(QByteArrayView original, QByteArrayView edited, const std::optional<QByteArrayView> &newBlock);

// The file without its trailer.
QByteArrayView before(QByteArrayView file);

// `length` bytes of the file from `at`; fewer when the file can't give them.
using ReadAt = std::function<QByteArray(qint64 at, qint64 length)>;

// Where the trailer that ends a file of `size` bytes begins, from its end alone; none
// without one.
std::optional<qint64> start(qint64 size, const ReadAt &read);

} // namespace IptcTrailers
