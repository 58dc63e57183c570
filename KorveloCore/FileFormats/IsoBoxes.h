#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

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

// The boxes that fill [from, to) end to end; absent when one lies about its length (too
// small, or reaching past `to`) or the bytes don't divide into whole boxes.
std::optional<QList<Box>> children(QByteArrayView data, qint64 from, qint64 to);

// The first box of a type in a list.
const Box *find(const QList<Box> &boxes, QByteArrayView type);

// A box's header for a payload of `payloadSize` bytes: 32-bit size when it fits, else the
// 64-bit form.
QByteArray header(QByteArrayView type, qint64 payloadSize);

// Whether the bytes begin with an "ftyp" box naming one of the HEIF image brands.
bool isHeif(QByteArrayView bytes);

} // namespace IsoBoxes
