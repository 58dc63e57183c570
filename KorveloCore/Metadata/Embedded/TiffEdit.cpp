#include "KorveloCore/Metadata/Embedded/TiffEdit.h"

#include "KorveloCore/FileFormats/PSD.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace TiffEdit {

namespace {

constexpr qint64 entrySize = 12;
constexpr qint64 packetRoom = 2048;

// Directories that other tags point to: SubIFDs, Exif, GPS and interoperability.
bool pointsToDirectories(quint16 tag)
{
    return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965;
}

// The 4-byte value field of an entry whose value fits in it, zero-padded.
QByteArray inlineField(const QByteArray &value)
{
    return value + QByteArray(4 - value.size(), '\0');
}

qint64 unitSize(TiffStructure::Type type)
{
    return type == TiffStructure::Short ? 2 : type == TiffStructure::Long ? 4 : 1;
}

// Where a directory's image data lies, strips and tiles, as its offsets and counts say.
QList<std::pair<qint64, qint64>> imageData(const TiffStructure &tiff, const TiffStructure::Ifd &ifd)
{
    QList<std::pair<qint64, qint64>> ranges;
    const std::pair<quint16, quint16> layouts[] = {{273, 279}, {324, 325}};
    for (const auto &[offsetsTag, countsTag] : layouts) {
        const auto *offsetsEntry = ifd.find(offsetsTag);
        const auto *countsEntry = ifd.find(countsTag);
        const auto offsets = offsetsEntry ? tiff.numbers(*offsetsEntry) : std::nullopt;
        const auto counts = countsEntry ? tiff.numbers(*countsEntry) : std::nullopt;
        for (qsizetype i = 0; offsets && counts && i < std::min(offsets->size(), counts->size()); ++i)
            ranges.append({qint64((*offsets)[i]), qint64((*counts)[i])});
    }
    return ranges;
}

bool sameImageData(const TiffStructure &original, const TiffStructure &edited, const TiffStructure::Ifd &ifd)
{
    for (const auto &[offset, length] : imageData(original, ifd)) {
        const auto before = original.bytes(offset, length);
        const auto after = edited.bytes(offset, length);
        if (before.has_value() != after.has_value() || (before && *before != *after))
            return false;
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
        if (valueBefore.has_value() != valueAfter.has_value() || (valueBefore && *valueBefore != *valueAfter))
            return false;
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

// Every byte range the directories reachable from the header use (the directories
// themselves, values stored apart, image data), as far as the checks of a rewrite look:
// the IFD chain and the directories its entries point to, two levels down.
struct Layout
{
    struct Range
    {
        qint64 from = 0;
        qint64 to = 0;
        qint64 directory = 0; // offset of the directory it belongs to
        quint16 tag = 0;      // 0 for a directory itself
    };
    QList<Range> ranges;
    bool whole = true; // everything referenced lies inside the structure
    bool loops = false; // a link leads back to the first directory

    bool overlaps(qint64 from, qint64 to, const std::function<bool(const Range &)> &except) const
    {
        return std::any_of(ranges.begin(), ranges.end(), [&](const Range &r) { return r.from < to && r.to > from && !except(r); });
    }
};

void collect(const TiffStructure &tiff, qint64 offset, int depth, Layout &layout, QSet<qint64> &seen)
{
    if (seen.contains(offset))
        return;
    seen.insert(offset);
    const auto ifd = tiff.ifd(offset);
    if (!ifd) {
        layout.whole = false;
        return;
    }
    layout.ranges.append({offset, ifd->linkPosition + 4, offset, 0});
    for (const TiffStructure::Entry &entry : ifd->entries) {
        const auto size = entry.valueSize();
        if (size && *size > 4) {
            const auto at = tiff.valueOffset(entry);
            if (at)
                layout.ranges.append({*at, *at + *size, offset, entry.tag});
            else
                layout.whole = false;
        }
        const auto pointers = pointsToDirectories(entry.tag) && depth > 0 ? tiff.numbers(entry) : std::nullopt;
        for (const quint64 pointer : pointers.value_or(QList<quint64>()))
            collect(tiff, qint64(pointer), depth - 1, layout, seen);
    }
    for (const auto &[from, length] : imageData(tiff, *ifd)) {
        if (tiff.bytes(from, length))
            layout.ranges.append({from, from + length, offset, 0});
        else
            layout.whole = false;
    }
}

Layout layoutOf(const TiffStructure &tiff)
{
    Layout layout;
    QSet<qint64> seen;
    const qint64 first = tiff.firstIfdOffset();
    qint64 offset = first;
    for (int index = 0; offset != 0 && index < 16; ++index) {
        const auto ifd = tiff.ifd(offset);
        collect(tiff, offset, 2, layout, seen);
        if (!ifd)
            break;
        layout.loops = layout.loops || ifd->next == first;
        if (seen.contains(ifd->next))
            break;
        offset = ifd->next;
    }
    return layout;
}

// Whether the first directory can be edited: everything referenced lies inside the
// structure (data appended to a structure cut short would fill in what had been
// missing), nothing shares bytes with the header or the first directory, which the edits
// rewrite, and no link leads back to the first directory, whose moved copy would then
// count twice.
bool isSound(const Layout &layout, qint64 first, qint64 firstEnd)
{
    const auto isFirst = [&](const Layout::Range &r) { return r.directory == first && r.tag == 0 && r.from == first; };
    return layout.whole && !layout.loops && !layout.overlaps(0, 8, [](const Layout::Range &) { return false; })
        && !layout.overlaps(first, firstEnd, isFirst);
}

} // namespace

std::optional<ByteEdits> setValue(const TiffStructure &tiff, quint16 tag, TiffStructure::Type type, const QByteArray &value)
{
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    if (!ifd0 || tiff.firstIfdOffset() < 8 || ifd0->entries.size() >= 0xFFFF || value.size() % unitSize(type) != 0
        || !isSound(layoutOf(tiff), ifd0->offset, ifd0->linkPosition + 4))
        return std::nullopt;
    ByteEdits edits;
    qint64 end = tiff.size();
    QByteArray appended;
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
    if (const auto *existing = ifd0->find(tag)) {
        if (!edits.replace(tiff.base() + existing->position, entrySize, entry))
            return std::nullopt;
    } else {
        QByteArray directory = tiff.encode16(quint16(ifd0->entries.size() + 1));
        bool placed = false;
        for (const TiffStructure::Entry &e : ifd0->entries) {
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
        if (at > qint64(0xFFFFFFFF) || !edits.replace(tiff.base() + 4, 4, tiff.encode32(quint32(at))))
            return std::nullopt;
    }
    if (!appended.isEmpty() && !edits.insert(tiff.base() + end, appended))
        return std::nullopt;
    return edits;
}

std::optional<QByteArray> withValues(QByteArrayView tiff, const QList<TagValue> &values)
{
    QByteArray bytes = tiff.toByteArray();
    for (const TagValue &value : values) {
        const auto structure = TiffStructure::at(bytes, 0, bytes.size());
        const auto edits = structure ? setValue(*structure, value.tag, value.type, value.value) : std::nullopt;
        if (!edits)
            return std::nullopt;
        bytes = edits->applied(bytes);
    }
    return bytes;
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
    if (entry && entry->valueSize().value_or(0) > 4) {
        const auto offset = tiff.valueOffset(*entry);
        const auto isPacket = [&](const Layout::Range &r) { return r.directory == ifd0->offset && r.tag == xmpTag; };
        const bool alone = offset && !layoutOf(tiff).overlaps(*offset, *offset + *entry->valueSize(), isPacket);
        if (const auto padded = alone ? PSD::padded(packet, *entry->valueSize()) : std::nullopt)
            return PacketEdit{ByteEdits(tiff.base() + *offset, padded->size(), *padded), *padded};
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
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!sameEntries(original, edited, before[i], after[i], changed, 2))
            return false;
    }
    return true;
}

} // namespace TiffEdit
