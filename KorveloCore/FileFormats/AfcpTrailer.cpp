#include "KorveloCore/FileFormats/AfcpTrailer.h"

#include "KorveloCore/Support/ByteReader.h"

namespace AfcpTrailer {

namespace {

constexpr qint64 closing = 12;     // signature, directory offset, 4 reserved bytes
constexpr qint64 directoryHead = 12; // signature, version, count, 4 reserved bytes
constexpr qint64 entrySize = 12;

std::optional<bool> signature(QByteArrayView file, qint64 at)
{
    if (ByteReader::hasBytes(file, at, "AXS!"))
        return false;
    if (ByteReader::hasBytes(file, at, "AXS*"))
        return true;
    return std::nullopt;
}

qint64 entryAt(const Trailer &trailer, qsizetype index)
{
    return trailer.start + directoryHead + index * entrySize;
}

QByteArray encoded(quint32 value, bool littleEndian)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[littleEndian ? i : 3 - i] = char(value >> (8 * i));
    return out;
}

} // namespace

std::optional<Trailer> find(QByteArrayView file)
{
    const qint64 end = file.size() - closing;
    const auto little = end >= 0 ? signature(file, end) : std::nullopt;
    if (!little)
        return std::nullopt;
    Trailer trailer;
    trailer.littleEndian = *little;
    const auto start = ByteReader::u32(file, end + 4, *little);
    const auto count = start ? ByteReader::u16(file, qint64(*start) + 6, *little) : std::nullopt;
    if (!count || signature(file, qint64(*start)) != little)
        return std::nullopt;
    trailer.start = qint64(*start);
    const qint64 dataStart = entryAt(trailer, *count);
    if (dataStart > end)
        return std::nullopt;
    for (qsizetype i = 0; i < *count; ++i) {
        const qint64 at = entryAt(trailer, i);
        const auto size = ByteReader::u32(file, at + 4, *little);
        const auto offset = ByteReader::u32(file, at + 8, *little);
        // Data outside the trailer would not move with it.
        if (!size || !offset || qint64(*offset) < dataStart || qint64(*offset) + qint64(*size) > end)
            return std::nullopt;
        trailer.entries.append({file.sliced(at, 4), qint64(*offset), qint64(*size)});
    }
    return trailer;
}

QByteArrayView before(QByteArrayView file)
{
    const auto trailer = find(file);
    return trailer ? file.first(trailer->start) : file;
}

bool follow(QByteArrayView file, ByteEdits &edits)
{
    const auto trailer = find(file);
    if (!trailer)
        return false;
    const qint64 delta = edits.newSize(file.size()) - file.size();
    const auto &replacements = edits.replacements();
    const bool allBefore = std::all_of(replacements.begin(), replacements.end(),
                                       [&](const ByteEdits::Replacement &r) { return r.offset + r.length <= trailer->start; });
    if (!allBefore || file.size() + delta > qint64(0xFFFFFFFF))
        return false;
    if (delta == 0)
        return true;
    // Made on a copy, so that an edit refused leaves none of them.
    ByteEdits followed = edits;
    bool apart = followed.replace(file.size() - closing + 4, 4, encoded(quint32(trailer->start + delta), trailer->littleEndian));
    for (qsizetype i = 0; apart && i < trailer->entries.size(); ++i)
        apart = followed.replace(entryAt(*trailer, i) + 8, 4, encoded(quint32(trailer->entries[i].offset + delta), trailer->littleEndian));
    if (!apart)
        return false;
    edits = std::move(followed);
    return true;
}

bool sameEntries(QByteArrayView original, QByteArrayView edited)
{
    const auto was = find(original);
    if (!was)
        return true;
    const auto is = find(edited);
    if (!is || is->entries.size() != was->entries.size())
        return false;
    for (qsizetype i = 0; i < was->entries.size(); ++i) {
        const Entry &a = was->entries[i], &b = is->entries[i];
        if (a.tag != b.tag || original.sliced(a.offset, a.size) != edited.sliced(b.offset, b.size))
            return false;
    }
    return true;
}

} // namespace AfcpTrailer
