#include "KorveloCore/Metadata/Embedded/TiffEdit.h"

#include "KorveloCore/FileFormats/PSD.h"

#include <QMap>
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
    switch (type) {
    case TiffStructure::Short:
        return 2;
    case TiffStructure::Long:
        return 4;
    case TiffStructure::Rational:
        return 8;
    default:
        return 1;
    }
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
        // A directory pointed to may have moved: what it holds must be the same. A pointer
        // that reads as no directory on either side (a damaged file's) is compared as the
        // value it holds.
        const auto pointersBefore = pointsToDirectories(a[i].tag) && depth > 0 ? original.numbers(a[i]) : std::nullopt;
        const auto pointersAfter = pointsToDirectories(b[i].tag) && depth > 0 ? edited.numbers(b[i]) : std::nullopt;
        if (pointersBefore || pointersAfter) {
            if (!pointersBefore || !pointersAfter || pointersBefore->size() != pointersAfter->size())
                return false;
            for (qsizetype k = 0; k < pointersBefore->size(); ++k)
                if (!sameDirectory(original, edited, qint64((*pointersBefore)[k]), qint64((*pointersAfter)[k]), changed, depth - 1))
                    return false;
            continue;
        }
        const auto valueBefore = original.value(a[i]);
        const auto valueAfter = edited.value(b[i]);
        if (valueBefore.has_value() != valueAfter.has_value() || (valueBefore && *valueBefore != *valueAfter))
            return false;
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

// The edits of one structure in the making: bytes changed where they lie, and what goes
// after the structure's end (values and directories that don't fit where they are), each
// at an even offset.
class Staging
{
public:
    Staging(const TiffStructure &tiff, const Layout &layout) : m_tiff(tiff), m_layout(layout) {}

    // The offset the bytes will lie at; none past what 32 bits can point to.
    std::optional<quint32> append(const QByteArray &bytes)
    {
        if ((m_tiff.size() + m_appended.size()) % 2 != 0)
            m_appended += '\0';
        const qint64 at = m_tiff.size() + m_appended.size();
        m_appended += bytes;
        return at <= qint64(0xFFFFFFFF) ? std::optional<quint32>(quint32(at)) : std::nullopt;
    }

    // The new entries of `directory` by tag: a value that fits goes into its entry's field,
    // one of an old value's size over it when nothing else shares those bytes, any other
    // after the structure.
    std::optional<QMap<quint16, QByteArray>> entries(const TiffStructure::Ifd &directory, const QList<TagValue> &values)
    {
        QMap<quint16, QByteArray> made;
        for (const TagValue &value : values) {
            const qint64 size = value.value.size();
            if (size % unitSize(value.type) != 0)
                return std::nullopt;
            const auto count = quint32(size / unitSize(value.type));
            const auto *old = directory.find(value.tag);
            const auto at = old && old->valueSize() == size && size > 4 ? m_tiff.valueOffset(*old) : std::nullopt;
            const auto isOld = [&](const Layout::Range &r) { return r.directory == directory.offset && r.tag == value.tag; };
            QByteArray field;
            if (size <= 4) {
                field = inlineField(value.value);
            } else if (at && !m_layout.overlaps(*at, *at + size, isOld)) {
                if (!m_edits.replace(m_tiff.base() + *at, size, value.value))
                    return std::nullopt;
                field = m_tiff.encode32(quint32(*at));
            } else if (const auto appended = append(value.value)) {
                field = m_tiff.encode32(*appended);
            } else {
                return std::nullopt;
            }
            made.insert(value.tag, m_tiff.encodeEntry(value.tag, value.type, count, field));
        }
        return made;
    }

    // A copy of the directory with the entries replaced or sorted in, after the structure.
    std::optional<quint32> appendDirectory(const TiffStructure::Ifd &directory, QMap<quint16, QByteArray> entries)
    {
        qint64 count = directory.entries.size();
        for (auto tag = entries.keyBegin(); tag != entries.keyEnd(); ++tag)
            count += directory.find(*tag) ? 0 : 1;
        if (count > 0xFFFF)
            return std::nullopt;
        QByteArray bytes = m_tiff.encode16(quint16(count));
        for (const TiffStructure::Entry &e : directory.entries) {
            while (!entries.isEmpty() && entries.firstKey() < e.tag && !directory.find(entries.firstKey()))
                bytes += entries.take(entries.firstKey());
            bytes += entries.contains(e.tag) ? entries.take(e.tag) : m_tiff.bytes(e.position, entrySize)->toByteArray();
        }
        for (const QByteArray &entry : std::as_const(entries))
            bytes += entry;
        return append(bytes + m_tiff.encode32(directory.next));
    }

    // Rewrites the entries where they stand; false, nothing done, when the directory lacks
    // one of their tags.
    bool rewriteInPlace(const TiffStructure::Ifd &directory, const QMap<quint16, QByteArray> &entries)
    {
        for (auto tag = entries.keyBegin(); tag != entries.keyEnd(); ++tag)
            if (!directory.find(*tag))
                return false;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
            if (!m_edits.replace(m_tiff.base() + directory.find(entry.key())->position, entrySize, entry.value()))
                return false;
        return true;
    }

    // Sets values of the directory whose offset the 4 bytes at `pointer` hold: rewritten
    // where they stand when the directory has every tag, else in a copy it is pointed at.
    bool set(const TiffStructure::Ifd &directory, qint64 pointer, const QList<TagValue> &values)
    {
        const auto made = entries(directory, values);
        if (!made)
            return false;
        if (rewriteInPlace(directory, *made))
            return true;
        const auto copy = appendDirectory(directory, *made);
        return copy && m_edits.replace(m_tiff.base() + pointer, 4, m_tiff.encode32(*copy));
    }

    std::optional<ByteEdits> finish()
    {
        if (!m_appended.isEmpty() && !m_edits.insert(m_tiff.base() + m_tiff.size(), m_appended))
            return std::nullopt;
        return m_edits;
    }

private:
    const TiffStructure &m_tiff;
    const Layout &m_layout;
    ByteEdits m_edits;
    QByteArray m_appended;
};

// What Exif requires of every Exif directory (its version, the Flashpix version and the
// colour space, here uncalibrated, claiming none), so that readers take a new one as
// complete.
QList<TagValue> requiredExif(const TiffStructure &tiff)
{
    return {{0x9000, TiffStructure::Undefined, QByteArrayLiteral("0232")},
            {0xA000, TiffStructure::Undefined, QByteArrayLiteral("0100")},
            {0xA001, TiffStructure::Short, tiff.encode16(0xFFFF)}};
}

} // namespace

std::optional<ByteEdits> setValue(const TiffStructure &tiff, quint16 tag, TiffStructure::Type type, const QByteArray &value)
{
    return setValues(tiff, {TagValue{tag, type, value}});
}

std::optional<ByteEdits> setValues(const TiffStructure &tiff, const QList<TagValue> &image, const QList<TagValue> &exif)
{
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    const Layout layout = layoutOf(tiff);
    if (!ifd0 || tiff.firstIfdOffset() < 8 || !isSound(layout, ifd0->offset, ifd0->linkPosition + 4))
        return std::nullopt;
    Staging staging(tiff, layout);
    QList<TagValue> ifd0Values = image;
    if (!exif.isEmpty()) {
        // A structure without an Exif directory gets one, and IFD0 the pointer to it.
        const auto *pointer = ifd0->find(exifPointerTag);
        const auto offsets = pointer ? tiff.numbers(*pointer) : std::nullopt;
        const auto directory = offsets && offsets->size() == 1 ? tiff.ifd(qint64(offsets->first())) : std::nullopt;
        if (pointer && !directory)
            return std::nullopt;
        const TiffStructure::Ifd old = directory.value_or(TiffStructure::Ifd());
        const auto isOld = [&](const Layout::Range &r) { return r.directory == old.offset && r.tag == 0 && r.from == old.offset; };
        if (directory && layout.overlaps(old.offset, old.linkPosition + 4, isOld))
            return std::nullopt;
        const auto made = staging.entries(old, directory ? exif : requiredExif(tiff) + exif);
        if (!made)
            return std::nullopt;
        if (!staging.rewriteInPlace(old, *made)) {
            const auto copy = staging.appendDirectory(old, *made);
            if (!copy)
                return std::nullopt;
            ifd0Values.append(TagValue{exifPointerTag, TiffStructure::Long, tiff.encode32(*copy)});
        }
    }
    if (!ifd0Values.isEmpty() && !staging.set(*ifd0, 4, ifd0Values))
        return std::nullopt;
    return staging.finish();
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

std::optional<QByteArrayView> exifValue(const TiffStructure &tiff, quint16 tag)
{
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    const auto *pointer = ifd0 ? ifd0->find(exifPointerTag) : nullptr;
    const auto offsets = pointer ? tiff.numbers(*pointer) : std::nullopt;
    const auto exif = offsets && offsets->size() == 1 ? tiff.ifd(qint64(offsets->first())) : std::nullopt;
    const auto *entry = exif ? exif->find(tag) : nullptr;
    return entry ? tiff.value(*entry) : std::nullopt;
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
