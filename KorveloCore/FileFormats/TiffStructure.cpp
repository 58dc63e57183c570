/*
 * Reads and encodes the parts of a TIFF structure lying anywhere in a buffer. at() checks the
 * 8-byte header and settles the byte order; chain() follows directory links through ifd(), whose
 * entries value() and numbers() resolve by way of valueOffset(). Once the structure exists, its
 * reads pass through bytes(), which checks them against the bounds. Optionals dereferenced without
 * a test rely on an earlier check of the same range, so that check must stay ahead of them.
 */
#include "KorveloCore/FileFormats/TiffStructure.h"

#include "KorveloCore/Support/ByteReader.h"

#include <QSet>

namespace {

constexpr qint64 entrySize = 12;

qint64 typeSize(quint16 type)
{
    switch (type) {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        // Zero marks an unknown type, which valueSize() turns into an absent size.
        return 0;
    }
}

} // namespace

std::optional<qint64> TiffStructure::Entry::valueSize() const
{
    const qint64 unit = typeSize(type);
    if (unit == 0)
        return std::nullopt;
    // Formed in 64 bits, so it cannot wrap: 0x20000000 doubles make 0x100000000 bytes, one past
    // the limit, and are refused.
    const qint64 size = unit * qint64(count);
    return size <= qint64(0xFFFFFFFF) ? std::optional<qint64>(size) : std::nullopt;
}

const TiffStructure::Entry *TiffStructure::Ifd::find(quint16 tag) const
{
    // Of duplicate tags the first wins; the pointer holds only while `entries` lives unchanged.
    for (const Entry &entry : entries) {
        if (entry.tag == tag)
            return &entry;
    }
    return nullptr;
}

TiffStructure::TiffStructure(QByteArrayView bytes, qint64 base, qint64 end, bool little)
    : m_bytes(bytes)
    , m_base(base)
    , m_end(end)
    , m_little(little)
{
}

std::optional<TiffStructure> TiffStructure::at(QByteArrayView bytes, qint64 base, qint64 end)
{
    if (base < 0 || end > bytes.size() || end < base + 8)
        return std::nullopt;
    bool little = false;
    if (ByteReader::hasBytes(bytes, base, "II"))
        little = true;
    else if (!ByteReader::hasBytes(bytes, base, "MM"))
        return std::nullopt;
    if (ByteReader::u16(bytes, base + 2, little) != 42)
        return std::nullopt;
    return TiffStructure(bytes, base, end, little);
}

std::optional<QByteArrayView> TiffStructure::bytes(qint64 offset, qint64 length) const
{
    // Subtracting from size() avoids the overflow that offset + length could cause; length 0 at
    // the very end is allowed.
    if (offset < 0 || length < 0 || offset > size() || length > size() - offset)
        return std::nullopt;
    return m_bytes.sliced(m_base + offset, length);
}

std::optional<quint16> TiffStructure::u16(qint64 offset) const
{
    const auto field = bytes(offset, 2);
    return field ? ByteReader::u16(*field, 0, m_little) : std::nullopt;
}

std::optional<quint32> TiffStructure::u32(qint64 offset) const
{
    const auto field = bytes(offset, 4);
    return field ? ByteReader::u32(*field, 0, m_little) : std::nullopt;
}

quint32 TiffStructure::firstIfdOffset() const
{
    // at() admits no structure under 8 bytes, so these four exist.
    return *u32(4);
}

std::optional<TiffStructure::Ifd> TiffStructure::ifd(qint64 offset) const
{
    const auto count = u16(offset);
    // One check covers count, entries and link: 3 entries need 2 + 36 + 4 = 42 bytes. The reads
    // below then cannot fail.
    if (!count || !bytes(offset, 2 + qint64(*count) * entrySize + 4))
        return std::nullopt;
    Ifd ifd;
    ifd.offset = offset;
    ifd.entries.reserve(*count);
    for (qint64 i = 0; i < *count; ++i) {
        const qint64 at = offset + 2 + i * entrySize;
        ifd.entries.append(Entry{*u16(at), *u16(at + 2), *u32(at + 4), at});
    }
    ifd.linkPosition = offset + 2 + qint64(*count) * entrySize;
    ifd.next = *u32(ifd.linkPosition);
    return ifd;
}

QList<TiffStructure::Ifd> TiffStructure::chain(int limit) const
{
    QList<Ifd> chain;
    QSet<qint64> seen;
    qint64 offset = firstIfdOffset();
    // Offsets below 8 would lie in the header, and `seen` breaks links that form a loop.
    while (offset >= 8 && chain.size() < limit && !seen.contains(offset)) {
        seen.insert(offset);
        const auto directory = ifd(offset);
        if (!directory)
            break;
        chain.append(*directory);
        offset = directory->next;
    }
    return chain;
}

std::optional<qint64> TiffStructure::valueOffset(const Entry &entry) const
{
    const auto length = entry.valueSize();
    if (!length)
        return std::nullopt;
    // Two Shorts take 4 bytes and sit in the field itself; three take 6, so the field holds their
    // offset. The entry must come from this structure, or its field may lie outside.
    const qint64 offset = *length <= 4 ? entry.valueFieldPosition() : qint64(*u32(entry.valueFieldPosition()));
    return bytes(offset, *length) ? std::optional<qint64>(offset) : std::nullopt;
}

std::optional<QByteArrayView> TiffStructure::value(const Entry &entry) const
{
    const auto offset = valueOffset(entry);
    return offset ? bytes(*offset, *entry.valueSize()) : std::nullopt;
}

std::optional<QList<quint64>> TiffStructure::numbers(const Entry &entry) const
{
    const auto offset = valueOffset(entry);
    if (!offset || (entry.type != Short && entry.type != Long))
        return std::nullopt;
    const qint64 unit = entry.type == Short ? 2 : 4;
    QList<quint64> numbers;
    // valueOffset() has shown that all the values lie in the structure, which bounds this
    // allocation and the reads below.
    numbers.reserve(entry.count);
    for (qint64 i = 0; i < entry.count; ++i) {
        const qint64 at = *offset + i * unit;
        numbers.append(unit == 2 ? quint64(*u16(at)) : quint64(*u32(at)));
    }
    return numbers;
}

QByteArray TiffStructure::encode16(quint16 value) const
{
    const char low = char(value & 0xFF), high = char(value >> 8);
    return m_little ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
}

QByteArray TiffStructure::encode32(quint32 value) const
{
    // Halves and bytes swap together: 0x12345678 becomes 78 56 34 12 or 12 34 56 78.
    const QByteArray low = encode16(quint16(value & 0xFFFF)), high = encode16(quint16(value >> 16));
    return m_little ? low + high : high + low;
}

QByteArray TiffStructure::encodeEntry(quint16 tag, quint16 type, quint32 count, QByteArrayView field) const
{
    // The caller must fill a shorter value, such as one Short, up to 4 bytes; the assertion tests
    // this in debug builds only.
    Q_ASSERT(field.size() == 4);
    return encode16(tag) + encode16(type) + encode32(count) + field.toByteArray();
}
