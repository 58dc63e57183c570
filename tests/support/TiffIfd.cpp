/*
 * Collects tag values in a sorted map and writes them as one TIFF directory followed by its data
 * area. length() and bytes() have to agree on the layout: a 2-byte count, 12 bytes an entry, a
 * 4-byte link to the next directory, then the long values padded to even sizes.
 */
#include "tests/support/TiffIfd.h"

#include <QtEndian>

namespace {

enum Type : quint16 { Ascii = 2, Short = 3, Long = 4, Undefined = 7 };

QByteArray little16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray little32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

quint32 padded(qsizetype size)
{
    return quint32(size + (size % 2)); // values start on word boundaries
}

} // namespace

void TiffIfd::set(quint16 tag, quint16 type, quint32 count, const QByteArray &value)
{
    m_entries[tag] = Entry{type, count, value};
}

void TiffIfd::setAscii(quint16 tag, const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\0';
    set(tag, Ascii, quint32(bytes.size()), bytes);
}

void TiffIfd::setShort(quint16 tag, quint16 value)
{
    set(tag, Short, 1, little16(value));
}

void TiffIfd::setLong(quint16 tag, quint32 value)
{
    set(tag, Long, 1, little32(value));
}

void TiffIfd::setUndefined(quint16 tag, const QByteArray &bytes)
{
    set(tag, Undefined, quint32(bytes.size()), bytes);
}

// A short and the text "abcd" (5 bytes with its terminator, padded to 6) take 2 + 24 + 4 + 6 = 36
// bytes.
quint32 TiffIfd::length() const
{
    quint32 length = 2 + 12 * quint32(m_entries.size()) + 4;
    for (const auto &[tag, entry] : m_entries)
        if (entry.value.size() > 4)
            length += padded(entry.value.size());
    return length;
}

QByteArray TiffIfd::bytes(quint32 offset, quint32 next) const
{
    QByteArray directory = little16(quint16(m_entries.size()));
    QByteArray data;
    const quint32 dataOffset = offset + 2 + 12 * quint32(m_entries.size()) + 4;
    for (const auto &[tag, entry] : m_entries) {
        directory += little16(tag) + little16(entry.type) + little32(entry.count);
        if (entry.value.size() <= 4) {
            // Values of up to four bytes sit in the offset field itself, filled up with zeros
            // behind.
            directory += entry.value + QByteArray(4 - entry.value.size(), '\0');
            continue;
        }
        // Offsets count from the TIFF header: at offset 8 with two entries the first long value
        // lies at 38. The padding isn't part of the entry's count.
        directory += little32(dataOffset + quint32(data.size()));
        data += entry.value;
        if (entry.value.size() % 2)
            data += '\0';
    }
    return directory + little32(next) + data;
}

QByteArray TiffIfd::header()
{
    // The explicit size keeps the zero byte that ends the number 42.
    return QByteArray("II*\0", 4) + little32(8);
}
