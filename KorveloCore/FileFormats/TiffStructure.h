#pragma once

#include <QByteArrayView>
#include <QList>

#include <optional>

// A TIFF structure inside a byte buffer: a TIFF file, the body of a JPEG's Exif segment or
// a HEIF Exif item. All offsets are counted from the TIFF header at `base`, as the
// structure's own offsets are, and every read is checked against the structure's end, so
// lying counts and offsets read as absent. Pure; a value over a view that must outlive it.
class TiffStructure
{
public:
    enum Type : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7 };

    struct Entry
    {
        quint16 tag = 0;
        quint16 type = 0;
        quint32 count = 0;
        qint64 position = 0; // of the 12-byte entry

        qint64 valueFieldPosition() const { return position + 8; }
        // count times the type's size; absent for unknown types and sizes past 32 bits
        std::optional<qint64> valueSize() const;
    };

    struct Ifd
    {
        qint64 offset = 0;
        QList<Entry> entries;
        qint64 linkPosition = 0; // of the 4-byte offset of the next directory
        quint32 next = 0;

        const Entry *find(quint16 tag) const;
    };

    // Absent unless `end` >= `base` + 8, the bytes at `base` are "II" or "MM" and the
    // 16-bit value after them is 42 (BigTIFF's 43 is not read).
    static std::optional<TiffStructure> at(QByteArrayView bytes, qint64 base, qint64 end);

    bool isLittleEndian() const { return m_little; }
    qint64 base() const { return m_base; }
    qint64 size() const { return m_end - m_base; }

    std::optional<quint16> u16(qint64 offset) const;
    std::optional<quint32> u32(qint64 offset) const;
    // `length` bytes at an offset; absent unless they lie in the structure.
    std::optional<QByteArrayView> bytes(qint64 offset, qint64 length) const;

    quint32 firstIfdOffset() const;
    // The directory at an offset: its entry count, entries and link must lie within.
    std::optional<Ifd> ifd(qint64 offset) const;
    // IFD0, IFD1 and on, at most `limit`, stopping at a link of 0, a directory that does
    // not lie within, or one already seen.
    QList<Ifd> chain(int limit = 16) const;

    // Where an entry's value lies: in its own value field when it fits in 4 bytes, else at
    // the offset that field holds; absent when it does not lie within.
    std::optional<qint64> valueOffset(const Entry &entry) const;
    std::optional<QByteArrayView> value(const Entry &entry) const;
    // The unsigned numbers of a Short or Long entry (StripOffsets and the like).
    std::optional<QList<quint64>> numbers(const Entry &entry) const;

    // A value in this structure's byte order.
    QByteArray encode16(quint16 value) const;
    QByteArray encode32(quint32 value) const;
    // A 12-byte entry whose value field holds `field` (4 bytes, already encoded).
    QByteArray encodeEntry(quint16 tag, quint16 type, quint32 count, QByteArrayView field) const;

private:
    TiffStructure(QByteArrayView bytes, qint64 base, qint64 end, bool little);

    QByteArrayView m_bytes;
    qint64 m_base = 0;
    qint64 m_end = 0;
    bool m_little = true;
};
