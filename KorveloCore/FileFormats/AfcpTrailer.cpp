/*
 * Finds an AFCP trailer at the end of a file, reads its entries, and keeps it valid when the file
 * is edited. The trailer holds positions counted from the start of the file, so bytes added or
 * removed in front of it make them wrong. follow corrects those positions in place, while
 * withEntry lays the whole trailer out anew with one entry's data changed. Both build on find,
 * need the edits in front of the trailer to be made first, and leave `edits` untouched when they
 * return false.
 */
#include "KorveloCore/FileFormats/AfcpTrailer.h"

#include "KorveloCore/FileFormats/TrailerEntries.h"
#include "KorveloCore/Support/ByteReader.h"

#include <algorithm>

namespace AfcpTrailer {

namespace {

constexpr qint64 directoryHead = 12; // signature, version, count, 4 reserved bytes
constexpr qint64 entrySize = 12;

// The signature also tells the byte order: true is little-endian, false big-endian, none no
// signature at all.
std::optional<bool> signature(QByteArrayView bytes, qint64 at)
{
    if (ByteReader::hasBytes(bytes, at, "AXS!"))
        return false;
    if (ByteReader::hasBytes(bytes, at, "AXS*"))
        return true;
    return std::nullopt;
}

// A position in the whole file: with the trailer at 1000, entry 2 is at 1000 + 12 + 24 = 1036.
qint64 entryAt(const Trailer &trailer, qsizetype index)
{
    return trailer.start + directoryHead + index * entrySize;
}

// 0x01020304 becomes 01 02 03 04 big-endian and 04 03 02 01 little-endian.
QByteArray encoded(quint32 value, bool littleEndian)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[littleEndian ? i : 3 - i] = char(value >> (8 * i));
    return out;
}

// The length the edits, all in front of the trailer, add before it; none when one reaches
// into it or the file would outgrow the trailer's offsets.
std::optional<qint64> shift(QByteArrayView file, const Trailer &trailer, const ByteEdits &edits)
{
    const auto &replacements = edits.replacements();
    // An edit may end exactly where the trailer starts, but not a byte later.
    const bool allBefore = std::all_of(replacements.begin(), replacements.end(),
                                       [&](const ByteEdits::Replacement &r) { return r.offset + r.length <= trailer.start; });
    const qint64 delta = edits.newSize(file.size()) - file.size();
    return allBefore && file.size() + delta <= qint64(0xFFFFFFFF) ? std::optional(delta) : std::nullopt;
}

QByteArrayView dataOf(QByteArrayView file, const Entry &entry)
{
    return file.sliced(entry.offset, entry.size);
}

} // namespace

std::optional<Trailer> find(QByteArrayView file, qint64 offset)
{
    // Positions count from the start of the file; `file` begins `offset` bytes into it.
    const qint64 end = offset + file.size() - closingSize;
    // The search starts from the closing record, the last closingSize bytes; a view shorter than
    // that has no trailer.
    const auto little = end >= offset ? signature(file, end - offset) : std::nullopt;
    if (!little)
        return std::nullopt;
    Trailer trailer;
    trailer.littleEndian = *little;
    const auto start = ByteReader::u32(file, end - offset + 4, *little);
    // A directory that starts before the view can't be read from it.
    if (!start || qint64(*start) < offset)
        return std::nullopt;
    const auto count = ByteReader::u16(file, qint64(*start) - offset + 6, *little);
    // Both ends must carry the same signature, so a stray match or a mixed byte order is refused.
    if (!count || signature(file, qint64(*start) - offset) != little)
        return std::nullopt;
    trailer.start = qint64(*start);
    // The position just past the last entry, where data may begin.
    const qint64 dataStart = entryAt(trailer, *count);
    if (dataStart > end)
        return std::nullopt;
    for (qsizetype i = 0; i < *count; ++i) {
        const qint64 at = entryAt(trailer, i) - offset;
        const auto size = ByteReader::u32(file, at + 4, *little);
        const auto data = ByteReader::u32(file, at + 8, *little);
        // Data outside the trailer would not move with it.
        if (!size || !data || qint64(*data) < dataStart || qint64(*data) + qint64(*size) > end)
            return std::nullopt;
        // The tag is a view into `file`, so the trailer must not outlive those bytes.
        trailer.entries.append({file.sliced(at, 4), qint64(*data), qint64(*size)});
    }
    return trailer;
}

std::optional<QByteArrayView> entry(QByteArrayView file, QByteArrayView tag, qint64 offset)
{
    const auto trailer = find(file, offset);
    const Entry *found = trailer ? TrailerEntries::firstWith(trailer->entries, tag) : nullptr;
    return found ? std::optional(file.sliced(found->offset - offset, found->size)) : std::nullopt;
}

// Reads the closing record alone, so the tail of a file is enough to learn where the trailer
// claims to start; only find checks the directory there.
std::optional<qint64> start(QByteArrayView lastBytes)
{
    const qint64 at = lastBytes.size() - closingSize;
    const auto little = at >= 0 ? signature(lastBytes, at) : std::nullopt;
    const auto offset = little ? ByteReader::u32(lastBytes, at + 4, *little) : std::nullopt;
    return offset ? std::optional<qint64>(*offset) : std::nullopt;
}

QByteArrayView before(QByteArrayView file)
{
    const auto trailer = find(file);
    return trailer ? file.first(trailer->start) : file;
}

bool follow(QByteArrayView file, ByteEdits &edits)
{
    const auto trailer = find(file);
    const auto delta = trailer ? shift(file, *trailer, edits) : std::nullopt;
    if (!delta)
        return false;
    // Edits that keep the length leave each stored position right.
    if (*delta == 0)
        return true;
    // Made on a copy, so that an edit refused leaves none of them.
    ByteEdits followed = edits;
    // With 100 bytes added in front, a trailer at 5000 with data at 5024 gets 5100 and 5124. The
    // patches go to positions in the unedited file and keep its length, so they don't change the
    // shift.
    bool apart = followed.replace(file.size() - closingSize + 4, 4, encoded(quint32(trailer->start + *delta), trailer->littleEndian));
    for (qsizetype i = 0; apart && i < trailer->entries.size(); ++i)
        apart = followed.replace(entryAt(*trailer, i) + 8, 4, encoded(quint32(trailer->entries[i].offset + *delta), trailer->littleEndian));
    if (!apart)
        return false;
    edits = std::move(followed);
    return true;
}

bool withEntry(QByteArrayView file, QByteArrayView tag, const QByteArray &data, ByteEdits &edits)
{
    const auto trailer = find(file);
    const Entry *changed = trailer ? TrailerEntries::firstWith(trailer->entries, tag) : nullptr;
    const auto delta = changed ? shift(file, *trailer, edits) : std::nullopt;
    if (!delta)
        return false;
    const qint64 start = trailer->start + *delta;
    QList<QByteArrayView> datas;
    // Compared by address, not by tag, so of two entries with the same tag only the one found is
    // changed.
    for (const Entry &e : trailer->entries)
        datas.append(&e == changed ? QByteArrayView(data) : dataOf(file, e));
    // The version and reserved bytes of the directory's head and closing record stay.
    QByteArray made = file.sliced(trailer->start, directoryHead).toByteArray();
    // Data is packed in directory order. With a start of 5000 and two entries of 10 and 20 bytes,
    // it begins at 5000 + 12 + 24 = 5036, then 5046, and the closing record lands at 5066.
    qint64 at = start + directoryHead + trailer->entries.size() * entrySize;
    for (qsizetype i = 0; i < trailer->entries.size(); ++i) {
        made += trailer->entries[i].tag.toByteArray() + encoded(quint32(datas[i].size()), trailer->littleEndian)
            + encoded(quint32(at), trailer->littleEndian);
        at += datas[i].size();
    }
    for (const QByteArrayView piece : std::as_const(datas))
        made += piece;
    const QByteArrayView closing = file.last(closingSize);
    made += closing.first(4).toByteArray() + encoded(quint32(start), trailer->littleEndian) + closing.last(4).toByteArray();
    // The new data may itself push the file past 32-bit positions; sizes and positions cut short
    // above are thrown away here.
    if (at + closingSize > qint64(0xFFFFFFFF))
        return false;
    ByteEdits laidOut = edits;
    // One replacement runs from the old trailer's start to the end of the file, so bytes there
    // that no entry covered are not carried over.
    if (!laidOut.replace(trailer->start, file.size() - trailer->start, made))
        return false;
    edits = std::move(laidOut);
    return true;
}

// Each file is searched for its own trailer, since the positions differ once the bytes in front
// have changed.
bool sameEntries(QByteArrayView original, QByteArrayView edited, const std::optional<Change> &change)
{
    return TrailerEntries::same(original, find(original), edited, find(edited), change);
}

} // namespace AfcpTrailer
