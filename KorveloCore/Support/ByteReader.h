#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <optional>

// Bounds-checked integer readers over untrusted bytes. Every offset is counted from the
// first byte of the view; a value whose bytes do not all lie inside it is absent, so a
// damaged file can never make a parser read past its buffer.
namespace ByteReader {

inline bool fits(QByteArrayView data, qint64 offset, qint64 length)
{
    return offset >= 0 && length >= 0 && offset <= data.size() && length <= data.size() - offset;
}

template<int Bytes, bool BigEndian>
std::optional<std::uint64_t> read(QByteArrayView data, qint64 offset)
{
    if (!fits(data, offset, Bytes))
        return std::nullopt;
    std::uint64_t value = 0;
    for (int i = 0; i < Bytes; ++i) {
        const std::uint64_t byte = static_cast<std::uint8_t>(data[offset + i]);
        value |= byte << (8 * (BigEndian ? Bytes - 1 - i : i));
    }
    return value;
}

inline std::optional<std::uint16_t> be16(QByteArrayView data, qint64 offset)
{
    const auto value = read<2, true>(data, offset);
    return value ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*value)) : std::nullopt;
}

inline std::optional<std::uint16_t> le16(QByteArrayView data, qint64 offset)
{
    const auto value = read<2, false>(data, offset);
    return value ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*value)) : std::nullopt;
}

inline std::optional<std::uint32_t> be32(QByteArrayView data, qint64 offset)
{
    const auto value = read<4, true>(data, offset);
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

inline std::optional<std::uint32_t> le32(QByteArrayView data, qint64 offset)
{
    const auto value = read<4, false>(data, offset);
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

inline std::optional<std::uint64_t> be64(QByteArrayView data, qint64 offset)
{
    return read<8, true>(data, offset);
}

// A 16- or 32-bit value in the byte order a TIFF header chose.
inline std::optional<std::uint16_t> u16(QByteArrayView data, qint64 offset, bool littleEndian)
{
    return littleEndian ? le16(data, offset) : be16(data, offset);
}

inline std::optional<std::uint32_t> u32(QByteArrayView data, qint64 offset, bool littleEndian)
{
    return littleEndian ? le32(data, offset) : be32(data, offset);
}

// Whether `tag` (plain ASCII) stands at `offset`.
inline bool hasBytes(QByteArrayView data, qint64 offset, QByteArrayView tag)
{
    return fits(data, offset, tag.size()) && data.sliced(offset, tag.size()) == tag;
}

// Whether every byte from `offset` on is zero: the padding writers leave after a run of
// records.
inline bool onlyZerosFrom(QByteArrayView data, qint64 offset)
{
    const QByteArrayView rest = data.sliced(std::min(offset, data.size()));
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\0'; });
}

} // namespace ByteReader
