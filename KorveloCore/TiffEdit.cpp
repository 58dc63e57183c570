/*
 * Changes one tag in the first directory of a TIFF through a short list of byte edits, overwriting
 * in place where it can and appending at the end otherwise. withXmp first tries to write the
 * packet over the old one and falls back to setValue, which takes any tag. sameContent is the
 * matching check: it compares an edited file with its original, leaving out the tags named as
 * changed. Offsets inside the TIFF count from its base, so each edit adds tiff.base().
 */
#include "KorveloCore/TiffEdit.h"

#include "KorveloCore/PSD.h"

#include <algorithm>

namespace TiffEdit {

namespace {

constexpr qint64 entrySize = 12;
// Spare bytes given to a packet that moves, so that a later, longer one may fit in place.
constexpr qint64 packetRoom = 2048;

// Directories that other tags point to: SubIFDs, Exif, GPS and interoperability.
bool pointsToDirectories(quint16 tag)
{
    return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965;
}

// The 4-byte value field of an entry whose value fits in it, zero-padded.
QByteArray inlineField(const QByteArray &value)
{
    // Needs at most 4 bytes. The zeros follow the value because TIFF left-justifies a short value
    // in either byte order.
    return value + QByteArray(4 - value.size(), '\0');
}

qint64 unitSize(TiffStructure::Type type)
{
    return type == TiffStructure::Short ? 2 : type == TiffStructure::Long ? 4 : 1;
}

// Reads both files at the original's offsets, so image data has to stay where it was to pass.
bool sameImageData(const TiffStructure &original, const TiffStructure &edited, const TiffStructure::Ifd &ifd)
{
    const std::pair<quint16, quint16> layouts[] = {{273, 279}, {324, 325}}; // strips, tiles
    for (const auto &[offsetsTag, countsTag] : layouts) {
        const auto *offsetsEntry = ifd.find(offsetsTag);
        const auto *countsEntry = ifd.find(countsTag);
        if (!offsetsEntry || !countsEntry)
            continue;
        const auto offsets = original.numbers(*offsetsEntry);
        const auto counts = original.numbers(*countsEntry);
        if (!offsets || !counts)
            continue;
        for (qsizetype i = 0; i < std::min(offsets->size(), counts->size()); ++i) {
            const auto before = original.bytes(qint64((*offsets)[i]), qint64((*counts)[i]));
            const auto after = edited.bytes(qint64((*offsets)[i]), qint64((*counts)[i]));
            if (before.has_value() != after.has_value() || (before && *before != *after))
                return false;
        }
    }
    return true;
}

bool sameDirectory(const TiffStructure &original, const TiffStructure &edited, qint64 offsetBefore, qint64 offsetAfter,
                   const QList<quint16> &changed, int depth);

bool sameEntries(const TiffStructure &original, const TiffStructure &edited, const TiffStructure::Ifd &before,
                 const TiffStructure::Ifd &after, const QList<quint16> &changed, int depth)
{
    const auto kept = [&](const TiffStructure::Ifd &ifd) {
        QList<TiffStructure::Entry> entries;
        // Leaving the changed tags out on both sides keeps the pairing by index: with tag 700
        // added, 10 and 11 entries become 10 and 10.
        std::copy_if(ifd.entries.begin(), ifd.entries.end(), std::back_inserter(entries),
                     [&](const TiffStructure::Entry &e) { return !changed.contains(e.tag); });
        return entries;
    };
    const QList<TiffStructure::Entry> a = kept(before), b = kept(after);
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].tag != b[i].tag || a[i].type != b[i].type || a[i].count != b[i].count)
            return false;
        const auto valueBefore = original.value(a[i]);
        const auto valueAfter = edited.value(b[i]);
        // A value unreadable in both files counts as the same; readable in only one, as different.
        if (valueBefore.has_value() != valueAfter.has_value() || (valueBefore && *valueBefore != *valueAfter))
            return false;
        // sameContent starts with depth 2: a chained directory, those it points to and those they
        // point to, such as Exif and then interoperability. The limit also ends the walk where
        // directories point back at each other.
        if (pointsToDirectories(a[i].tag) && depth > 0) {
            const auto pointers = original.numbers(a[i]);
            for (const quint64 pointer : pointers.value_or(QList<quint64>()))
                if (!sameDirectory(original, edited, qint64(pointer), qint64(pointer), changed, depth - 1))
                    return false;
        }
    }
    return sameImageData(original, edited, before);
}

bool sameDirectory(const TiffStructure &original, const TiffStructure &edited, qint64 offsetBefore, qint64 offsetAfter,
                   const QList<quint16> &changed, int depth)
{
    const auto before = original.ifd(offsetBefore);
    const auto after = edited.ifd(offsetAfter);
    if (!before || !after)
        return before.has_value() == after.has_value();
    return sameEntries(original, edited, *before, *after, changed, depth);
}

} // namespace

std::optional<ByteEdits> setValue(const TiffStructure &tiff, quint16 tag, TiffStructure::Type type, const QByteArray &value)
{
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    // An offset below 8 would lie inside the header, and the directory's 16-bit entry count must
    // have room for one more.
    if (!ifd0 || tiff.firstIfdOffset() < 8 || ifd0->entries.size() >= 0xFFFF || value.size() % unitSize(type) != 0)
        return std::nullopt;
    ByteEdits edits;
    qint64 end = tiff.size();
    QByteArray appended;
    // Offsets are kept even, as TIFF asks: with the end at 1001, a zero byte goes first and the
    // bytes start at 1002.
    const auto appendAligned = [&](const QByteArray &bytes) {
        if ((end + appended.size()) % 2 != 0)
            appended += '\0';
        const qint64 at = end + appended.size();
        appended += bytes;
        return at;
    };
    QByteArray field;
    if (value.size() <= 4) {
        field = inlineField(value);
    } else {
        const qint64 at = appendAligned(value);
        if (at > qint64(0xFFFFFFFF))
            return std::nullopt;
        field = tiff.encode32(quint32(at));
    }
    const auto count = quint32(value.size() / unitSize(type));
    const QByteArray entry = tiff.encodeEntry(tag, type, count, field);
    // An existing entry is overwritten where it stands, so the directory needn't move; an old
    // value stored outside it stays in the file.
    if (const auto *existing = ifd0->find(tag)) {
        edits.replace(tiff.base() + existing->position, entrySize, entry);
    } else {
        // A directory can't grow where it stands, so a longer copy goes to the end and the
        // header's offset, bytes 4 to 7, is pointed at it. Carrying over the next offset keeps the
        // later directories in the chain.
        QByteArray directory = tiff.encode16(quint16(ifd0->entries.size() + 1));
        bool placed = false;
        for (const TiffStructure::Entry &e : ifd0->entries) {
            // Entries must ascend by tag: 700 goes between 305 and 34665.
            if (!placed && e.tag > tag) {
                directory += entry;
                placed = true;
            }
            directory += tiff.bytes(e.position, entrySize)->toByteArray();
        }
        if (!placed)
            directory += entry;
        directory += tiff.encode32(ifd0->next);
        const qint64 at = appendAligned(directory);
        if (at > qint64(0xFFFFFFFF))
            return std::nullopt;
        edits.replace(tiff.base() + 4, 4, tiff.encode32(quint32(at)));
    }
    if (!appended.isEmpty())
        edits.insert(tiff.base() + end, appended);
    return edits;
}

std::optional<QByteArrayView> xmp(const TiffStructure &tiff)
{
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    const auto *entry = ifd0 ? ifd0->find(xmpTag) : nullptr;
    return entry ? tiff.value(*entry) : std::nullopt;
}

std::optional<PacketEdit> withXmp(const TiffStructure &tiff, const QByteArray &packet)
{
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    const auto *entry = ifd0 ? ifd0->find(xmpTag) : nullptr;
    // A value of up to 4 bytes lies in the entry itself, with no offset to write at. Padding to
    // the old size lets the entry's count and offset stand.
    if (entry && entry->valueSize().value_or(0) > 4) {
        const auto offset = tiff.valueOffset(*entry);
        if (const auto padded = offset ? PSD::padded(packet, *entry->valueSize()) : std::nullopt) {
            PacketEdit edit{{}, *padded};
            edit.edits.replace(tiff.base() + *offset, padded->size(), *padded);
            return edit;
        }
    }
    const QByteArray roomy = PSD::padded(packet, packet.size() + packetRoom).value_or(packet);
    const bool undefined = entry && entry->type == TiffStructure::Undefined;
    auto edits = setValue(tiff, xmpTag, undefined ? TiffStructure::Undefined : TiffStructure::Byte, roomy);
    return edits ? std::optional<PacketEdit>(PacketEdit{std::move(*edits), roomy}) : std::nullopt;
}

bool sameContent(const TiffStructure &original, const TiffStructure &edited, const QList<quint16> &changed)
{
    const QList<TiffStructure::Ifd> before = original.chain();
    const QList<TiffStructure::Ifd> after = edited.chain();
    if (before.size() != after.size() || before.isEmpty())
        return false;
    // Directories pair by their place in the chain, not by offset, so one that setValue moved
    // still matches.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!sameEntries(original, edited, before[i], after[i], changed, 2))
            return false;
    }
    return true;
}

} // namespace TiffEdit
