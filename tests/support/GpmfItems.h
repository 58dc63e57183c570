#pragma once

// Builds GPMF items as GoPro cameras write them into their "gpmd" samples: key, type,
// structure size, repeat, then the payload padded to a multiple of four bytes.
#include "tests/support/MovieBoxes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace GpmfItems {

inline QByteArray item(QByteArrayView key, char type, int structure, int repeat, const QByteArray &payload)
{
    QByteArray bytes = key.toByteArray() + type + char(structure) + MovieBoxes::bigEndian(quint64(repeat), 2) + payload;
    return bytes + QByteArray((4 - payload.size() % 4) % 4, '\0');
}

// A nested level holding `items`.
inline QByteArray nest(QByteArrayView key, const QByteArray &items)
{
    return item(key, 0, 1, int(items.size()), items);
}

// 16-bit big-endian values.
inline QByteArray shorts(const QList<int> &values)
{
    QByteArray bytes;
    for (int value : values)
        bytes += MovieBoxes::bigEndian(quint64(quint16(value)), 2);
    return bytes;
}

} // namespace GpmfItems
