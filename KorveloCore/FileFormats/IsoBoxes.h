#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>

// The boxes of ISO base media files (HEIF, CR3, MP4): a length and a four-letter type,
// then the payload. Pure and bounds-checked; any thread.
namespace IsoBoxes {

struct Box
{
    QByteArray type; // four characters
    qint64 offset = 0;
    qint64 size = 0;   // header included
    qint64 header = 0; // 8, 16 with a 64-bit size; a "uuid" box's 16-byte type is payload here
    bool toEnd = false; // its size field was 0: it runs to the end of its container

    qint64 end() const { return offset + size; }
    qint64 payload() const { return offset + header; }
    qint64 payloadSize() const { return size - header; }
};

// The box whose header begins `head` (its first 16 bytes, or fewer near the end), lying at
// `offset` with `room` bytes left in its container; absent when it lies about its length
// (too small, or reaching past the room).
std::optional<Box> headerAt(QByteArrayView head, qint64 offset, qint64 room);

// The boxes that fill [from, to) end to end; absent when one lies about its length (too
// small, or reaching past `to`) or the bytes don't divide into whole boxes.
std::optional<QList<Box>> children(QByteArrayView data, qint64 from, qint64 to);

// Reads up to `length` bytes at `offset` of a file or buffer: fewer at its end, none past
// it. How the box walks reach files too large to hold, such as videos.
using ReadAt = std::function<QByteArray(qint64 offset, qint64 length)>;

// The boxes of [from, to) as far as they go: those before the first that lies about its
// length (or the first past a million). `intact` tells whether they fill the range.
struct Walk
{
    QList<Box> boxes;
    bool intact = true;
};
Walk walk(const ReadAt &read, qint64 from, qint64 to);

// The first box of a type in a list.
const Box *find(const QList<Box> &boxes, QByteArrayView type);

// A box's header for a payload of `payloadSize` bytes: 32-bit size when it fits, else the
// 64-bit form.
QByteArray header(QByteArrayView type, qint64 payloadSize);

// Whether the bytes begin with an "ftyp" box, as every ISO base media file does.
bool beginsWithFileType(QByteArrayView bytes);

// Whether the bytes begin with an "ftyp" box naming one of the HEIF image brands.
bool isHeif(QByteArrayView bytes);

} // namespace IsoBoxes
