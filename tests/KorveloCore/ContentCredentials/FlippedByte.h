#pragma once

#include <QByteArray>

// The bytes with the lowest bit of the byte at `at` changed: the smallest edit a hash must
// notice.
inline QByteArray flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
}
