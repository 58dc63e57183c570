#pragma once

#include <QByteArray>
#include <QtEndian>

// Integers as the big-endian fields of the box, segment and resource formats under test
// write them.
namespace BigEndian {

inline QByteArray be32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(v, bytes.data());
    return bytes;
}

} // namespace BigEndian
