#pragma once

#include "tests/support/BigEndian.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <functional>

// Photoshop documents built byte by byte for tests: a header, colour-mode data, image
// resources and image data exactly as a test wants them.
namespace PsdDocuments {

inline QByteArray be16(quint16 v)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(v, bytes.data());
    return bytes;
}

using BigEndian::be32;

// One image-resource block, with its name padded to an even length and its data to an
// even size.
inline QByteArray resource(quint16 id, const QByteArray &data, const char *signature = "8BIM", const QByteArray &name = {})
{
    QByteArray block = QByteArray(signature, 4) + be16(id) + char(name.size()) + name;
    if (block.size() % 2)
        block += '\0';
    block += be32(quint32(data.size())) + data;
    if (data.size() % 2)
        block += '\0';
    return block;
}

struct Document
{
    int version = 1;
    quint16 channels = 3, depth = 8, mode = 3;
    quint32 width = 4, height = 2;
    QByteArray colourModeData;
    QByteArray resources;
    QByteArray imageData; // compression and rows
};

// A document changed from the default by `change`.
inline Document with(const std::function<void(Document &)> &change)
{
    Document d;
    change(d);
    return d;
}

inline QByteArray psd(const Document &d)
{
    QByteArray bytes = QByteArray("8BPS") + be16(quint16(d.version)) + QByteArray(6, '\0') + be16(d.channels)
        + be32(d.height) + be32(d.width) + be16(d.depth) + be16(d.mode);
    bytes += be32(quint32(d.colourModeData.size())) + d.colourModeData;
    bytes += be32(quint32(d.resources.size())) + d.resources;
    bytes += d.version == 2 ? QByteArray(8, '\0') : QByteArray(4, '\0');
    return bytes + d.imageData;
}

// Raw 8-bit rows: every channel of every row holds the channel's value.
inline QByteArray rawPlanes(const Document &d, const QList<int> &values)
{
    QByteArray data = be16(0);
    for (int value : values)
        data += QByteArray(qsizetype(d.width) * d.height * (d.depth / 8), char(value));
    return data;
}

} // namespace PsdDocuments
