/*
 * Reads and edits the legacy IIM block wherever a file keeps it: a JPEG's APP13 resources or
 * trailer, a TIFF's IFD0 tags, or a Photoshop document's image resources. Reading finds the block,
 * splits it into datasets, decodes them by the declared encoding and returns them under the
 * program's field names. Editing runs every container through the same step: parse, convert the
 * texts to UTF-8, store the changes, declare the encoding, serialize. The container functions then
 * wrap the new block in segments, tags or resources and hand these back, writing nothing
 * themselves. An absent result means the data couldn't be read or wouldn't fit; an empty or
 * unchanged one means there is nothing to do.
 */
#include "KorveloCore/Metadata/Embedded/LegacyIptc.h"

#include "KorveloCore/FileFormats/IptcTrailers.h"
#include "KorveloCore/FileFormats/IptcIim.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/PhotoshopResources.h"
#include "KorveloCore/FileFormats/TiffStructure.h"

#include <QCryptographicHash>

#include <algorithm>

namespace LegacyIptc {

namespace {

using IptcIim::DataSet;
using PhotoshopResources::Resource;

// Reading and editing both look at this tag first and take the block inside the Photoshop
// resources when it is missing.
constexpr quint16 iptcTag = 33723;
constexpr quint16 photoshopTag = 34377;

// The application record's datasets that the metadata working group maps to XMP, with
// the most bytes the standard lets each hold.
struct Mapping
{
    // The key used in IPTC::Changes and IPTC::Items, and the name that IPTC::field() looks up; it
    // must match theirs exactly.
    const char *fieldId;
    quint8 number;
    // Counted in UTF-8 bytes, not characters, so accented text reaches it sooner.
    qint64 longest;
};

// Searched by field when storing and by number when reading, and the first match wins, so both
// columns must stay free of duplicates. Application datasets whose number is not listed are not
// reported by reading and keep their place in an edit.
constexpr Mapping mappings[] = {
    {"Title/Object Name", 5, 64},
    {"Urgency", 10, 1},
    {"Category", 15, 3},
    {"Supplemental Categories", 20, 32},
    {"Keywords", 25, 64},
    {"Special Instructions", 40, 256},
    {"Creator/Photographer", 80, 32},
    {"Creator's Job Title", 85, 32},
    {"City", 90, 32},
    {"Sublocation", 92, 32},
    {"State/Province", 95, 32},
    {"ISO Country Code", 100, 3},
    {"Country", 101, 64},
    {"Job ID/Trans Ref", 103, 32},
    {"Headline", 105, 256},
    {"Credit", 110, 32},
    {"Source", 115, 32},
    {"Copyright", 116, 128},
    {"Description/Caption", 120, 2000},
    {"Description Writer", 122, 32},
};

// Gives a pointer into the static table, or null for a field that has no dataset here; callers use
// the null to skip that field.
const Mapping *mappingOf(const QString &fieldId)
{
    const auto found = std::find_if(std::begin(mappings), std::end(mappings),
                                    [&](const Mapping &m) { return fieldId == QLatin1String(m.fieldId); });
    return found == std::end(mappings) ? nullptr : found;
}

bool isPhotoshopSegment(QByteArrayView jpeg, const JpegSegments::Segment &s)
{
    return s.marker == JpegSegments::APP13 && JpegSegments::hasSignature(jpeg, s, PhotoshopResources::signature);
}

// A JPEG's resource blocks: Photoshop spreads them over several APP13 segments when they
// outgrow one, each segment beginning with the signature, so the payloads are joined.
struct JpegBlocks
{
    // In file order. They don't pair up with `resources`, since one resource may span two segments
    // and one segment may hold several.
    QList<JpegSegments::Segment> segments;
    QList<Resource> resources;
};

// Absent when the joined payloads don't parse as resources, which keeps an edit from rebuilding
// segments it couldn't fully read.
std::optional<JpegBlocks> jpegBlocks(QByteArrayView jpeg)
{
    JpegBlocks found;
    QByteArray joined;
    for (const JpegSegments::Segment &s : JpegSegments::walk(jpeg).segments) {
        if (!isPhotoshopSegment(jpeg, s))
            continue;
        found.segments.append(s);
        // Each segment's signature is taken off before joining; left in, it would land in the
        // middle of a resource that continues from one segment to the next.
        joined += jpeg.sliced(s.payloadOffset(), s.payloadSize()).sliced(PhotoshopResources::signature.size());
    }
    const auto resources = PhotoshopResources::resources(joined);
    if (!resources)
        return std::nullopt;
    found.resources = *resources;
    return found;
}

// The IIM block of resources. Writers that split it over several IPTC resources leave
// either whole datasets in each, a resource's own padding of zero bytes after them (or an
// empty resource), or pieces cut anywhere that only join into datasets; readers take both.
// Whole pieces give their datasets in one block, cut ones their bytes joined.
std::optional<QByteArray> iimOf(const QList<Resource> &resources)
{
    QList<QByteArray> pieces;
    for (const Resource &resource : resources)
        if (resource.id == PhotoshopResources::iptcId)
            pieces.append(resource.data);
    // A single piece is returned as stored, without parsing, so nothing about its bytes changes
    // here.
    if (pieces.size() < 2)
        return pieces.isEmpty() ? std::nullopt : std::optional<QByteArray>(pieces.first());
    QList<DataSet> dataSets;
    for (const QByteArray &piece : std::as_const(pieces)) {
        const auto own = IptcIim::parse(piece);
        // One piece that doesn't parse alone is taken as a sign of cuts inside datasets, so the
        // raw bytes of all pieces are joined, including those already parsed.
        if (!own)
            return pieces.join();
        dataSets += *own;
    }
    return IptcIim::serialized(dataSets);
}

std::optional<QByteArray> tiffIim(QByteArrayView file)
{
    const auto tiff = TiffStructure::at(file, 0, file.size());
    const auto ifd0 = tiff ? tiff->ifd(tiff->firstIfdOffset()) : std::nullopt;
    if (!ifd0)
        return std::nullopt;
    // Once the tag exists it decides the result: if its value can't be read, the Photoshop
    // resources are not tried instead.
    if (const TiffStructure::Entry *entry = ifd0->find(iptcTag)) {
        const auto value = tiff->value(*entry);
        return value ? std::optional<QByteArray>(value->toByteArray()) : std::nullopt;
    }
    const TiffStructure::Entry *entry = ifd0->find(photoshopTag);
    const auto value = entry ? tiff->value(*entry) : std::nullopt;
    const auto resources = value ? PhotoshopResources::resources(*value) : std::nullopt;
    return resources ? iimOf(*resources) : std::nullopt;
}

std::optional<QByteArray> iimOf(EmbeddedXMP::Container container, QByteArrayView file)
{
    switch (container) {
    case EmbeddedXMP::Container::Jpeg: {
        const auto blocks = jpegBlocks(file);
        return blocks ? iimOf(blocks->resources) : std::nullopt;
    }
    case EmbeddedXMP::Container::Tiff:
        return tiffIim(file);
    case EmbeddedXMP::Container::Heif:
        return std::nullopt;
    }
    return std::nullopt;
}

// `text` in UTF-8, cut to `longest` bytes at a character's boundary.
QByteArray cut(const QString &text, qint64 longest)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= longest)
        return bytes;
    // Continuation bytes have the form 10xxxxxx, so the loop steps back until the first byte left
    // out starts a character. With a limit of 32 and a two-byte character at bytes 31 and 32, byte
    // 32 is a continuation, `end` becomes 31 and the whole character goes. Reading `bytes[end]` is
    // in range because the text is longer than the limit.
    qint64 end = longest;
    while (end > 0 && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.first(end);
}

// Where a dataset goes to keep the block in record and dataset order.
qsizetype placeFor(const QList<DataSet> &dataSets, quint8 record, quint8 number)
{
    // Strictly greater, so the place lies after datasets with the same number. In a block holding
    // 2:5, 2:25 and 2:120, dataset 2:80 gets index 2, before 2:120.
    const auto after = std::find_if(dataSets.begin(), dataSets.end(), [&](const DataSet &set) {
        return set.record > record || (set.record == record && set.number > number);
    });
    return after - dataSets.begin();
}

// Replaces every dataset of one field with the new value's items. No value, or one with only blank
// items, removes the field from the block.
void store(QList<DataSet> &dataSets, const Mapping &mapping, const std::optional<IPTC::Value> &value)
{
    const quint8 record = IptcIim::applicationRecord;
    const auto same = [&](const DataSet &set) { return set.record == record && set.number == mapping.number; };
    const auto first = std::find_if(dataSets.begin(), dataSets.end(), same);
    // Taken before the removal and still right after it: no matching dataset stands before the
    // first one, and when there is none, nothing is removed.
    qsizetype at = first != dataSets.end() ? first - dataSets.begin() : placeFor(dataSets, record, mapping.number);
    dataSets.removeIf(same);
    const auto row = IPTC::field(QLatin1String(mapping.fieldId));
    // A field that isn't a list is stored as one dataset holding its text; a list gives one
    // dataset per item.
    const QStringList items = !value ? QStringList() : row && row->isList() ? value->items() : QStringList{value->text()};
    // Advancing `at` with each insertion keeps the items in their given order. Blank items take no
    // place.
    for (const QString &item : items)
        if (!item.trimmed().isEmpty())
            dataSets.insert(at++, {record, mapping.number, cut(item, mapping.longest)});
}

// Every text in UTF-8 from the block's own encoding.
void inUtf8(QList<DataSet> &dataSets)
{
    // Read from the block's declaration, so this must run before declareUtf8() replaces it, and
    // before store() adds texts that are already UTF-8 and would be decoded a second time.
    const IptcIim::Encoding encoding = IptcIim::encoding(dataSets);
    for (DataSet &set : dataSets)
        if (IptcIim::isText(set))
            set.value = IptcIim::decoded(set.value, encoding).toUtf8();
}

// Declares UTF-8 where a text is not plain ASCII, or another declaration stood: readers
// without the declaration take bytes above 127 for their own code page.
void declareUtf8(QList<DataSet> &dataSets)
{
    const bool ascii = std::all_of(dataSets.begin(), dataSets.end(), [](const DataSet &set) {
        return !IptcIim::isText(set) || std::all_of(set.value.begin(), set.value.end(), [](char c) { return uchar(c) < 0x80; });
    });
    const auto isDeclaration = [](const DataSet &set) {
        return set.record == IptcIim::envelopeRecord && set.number == IptcIim::characterSetNumber;
    };
    const auto declaration = std::find_if(dataSets.begin(), dataSets.end(), isDeclaration);
    // An existing declaration is overwritten even when all texts are ASCII, because inUtf8() has
    // converted the texts and the old one no longer describes them.
    if (declaration != dataSets.end())
        declaration->value = IptcIim::utf8Declaration.toByteArray();
    else if (!ascii)
        dataSets.insert(placeFor(dataSets, IptcIim::envelopeRecord, IptcIim::characterSetNumber),
                        {IptcIim::envelopeRecord, IptcIim::characterSetNumber, IptcIim::utf8Declaration.toByteArray()});
}

// The resources with the new block in place of the first IPTC resource (later ones, its
// continuation, dropped) and its digest set, or added after it.
QList<Resource> withBlock(const QList<Resource> &resources, const QByteArray &block)
{
    // Computed over exactly the bytes passed in, so a caller that pads the block must pad it
    // before calling.
    const QByteArray digest = QCryptographicHash::hash(block, QCryptographicHash::Md5);
    QList<Resource> result;
    bool placed = false;
    // Known before the loop because the digest may stand after the IPTC resource; adding one
    // without looking ahead could leave two.
    const bool hadDigest = std::any_of(resources.begin(), resources.end(),
                                       [](const Resource &r) { return r.id == PhotoshopResources::iptcDigestId; });
    for (const Resource &resource : resources) {
        if (resource.id == PhotoshopResources::iptcDigestId) {
            result.append({resource.id, resource.name, digest});
        } else if (resource.id != PhotoshopResources::iptcId) {
            // Other resources keep their data and their order. With no IPTC resource in the list,
            // no block is added and just an existing digest is refreshed.
            result.append(resource);
        } else if (!placed) {
            placed = true;
            result.append({resource.id, resource.name, block});
            // The two zero bytes are an empty resource name: a length of zero and the byte that
            // pads it to an even size.
            if (!hadDigest)
                result.append({PhotoshopResources::iptcDigestId, QByteArray(2, '\0'), digest});
        }
    }
    return result;
}

// The resources in APP13 segments, each as full as whole resources let it be; absent when
// one resource alone outgrows a segment.
std::optional<QList<QByteArray>> segmentsOf(const QList<Resource> &resources)
{
    const qint64 room = JpegSegments::mostPayload - PhotoshopResources::signature.size();
    QList<QByteArray> segments;
    QByteArray current;
    for (const Resource &resource : resources) {
        const QByteArray bytes = PhotoshopResources::serialized({resource});
        if (bytes.size() > room)
            return std::nullopt;
        // No empty segment comes from this: while `current` is empty the sum is the resource's own
        // size, which was just checked against the room.
        if (current.size() + bytes.size() > room) {
            segments.append(JpegSegments::segment(JpegSegments::APP13, PhotoshopResources::signature.toByteArray() + current));
            current.clear();
        }
        current += bytes;
    }
    // The last segment is added after the loop, so even an empty list gives one segment, holding
    // the signature alone.
    segments.append(JpegSegments::segment(JpegSegments::APP13, PhotoshopResources::signature.toByteArray() + current));
    return segments;
}

// Lets the editing functions return before any parsing when none of the changed fields has a
// dataset.
bool touchesBlock(const IPTC::Changes &changes)
{
    const auto keys = changes.keys();
    return std::any_of(keys.begin(), keys.end(), [](const QString &id) { return mappingOf(id); });
}

struct NewBlock
{
    QByteArray bytes;
    // Whether the datasets differ from those parsed, by content rather than by serialized bytes.
    bool changed = false;
};

// The block with `changes` stored in UTF-8; absent when it can't be read.
std::optional<NewBlock> newBlock(QByteArrayView block, const IPTC::Changes &changes)
{
    auto dataSets = IptcIim::parse(block);
    if (!dataSets)
        return std::nullopt;
    // Copied before the conversion to UTF-8, so a block whose texts or declaration change through
    // that alone counts as changed, even if the edit sets the values it already had.
    const QList<DataSet> before = *dataSets;
    inUtf8(*dataSets);
    for (auto change = changes.cbegin(); change != changes.cend(); ++change)
        if (const Mapping *mapping = mappingOf(change.key()))
            store(*dataSets, *mapping, change.value());
    declareUtf8(*dataSets);
    return NewBlock{IptcIim::serialized(*dataSets), *dataSets != before};
}

// The fields' items in the block, decoded by its encoding; none when it can't be read.
IPTC::Items itemsOf(QByteArrayView block)
{
    const auto dataSets = IptcIim::parse(block);
    if (!dataSets)
        return {};
    const IptcIim::Encoding encoding = IptcIim::encoding(*dataSets);
    IPTC::Items items;
    // Repeated datasets add up to a list under one field, in block order. Blank texts are skipped
    // before the field is created, so a field that is present has at least one item;
    // IPTC_Files.cpp relies on this when it takes the first.
    for (const DataSet &set : *dataSets) {
        if (set.record != IptcIim::applicationRecord)
            continue;
        const auto mapping = std::find_if(std::begin(mappings), std::end(mappings), [&](const Mapping &m) { return m.number == set.number; });
        const QString text = IptcIim::decoded(set.value, encoding).trimmed();
        if (mapping != std::end(mappings) && !text.isEmpty())
            items[QLatin1String(mapping->fieldId)].append(text);
    }
    return items;
}

} // namespace

// The file's own block comes first, and the trailer fills in whole fields it lacks. With keywords
// in both, the trailer's are ignored rather than merged. For other containers the trailer is not
// looked at.
IPTC::Items read(EmbeddedXMP::Container container, QByteArrayView file, const std::optional<QByteArrayView> &trailerBlock)
{
    const auto block = iimOf(container, file);
    IPTC::Items items = block ? itemsOf(*block) : IPTC::Items();
    if (trailerBlock && container == EmbeddedXMP::Container::Jpeg) {
        const IPTC::Items trailing = itemsOf(*trailerBlock);
        for (auto it = trailing.cbegin(); it != trailing.cend(); ++it)
            if (!items.contains(it.key()))
                items.insert(it.key(), it.value());
    }
    return items;
}

IPTC::Items read(const QList<Resource> &resources)
{
    const auto block = iimOf(resources);
    return block ? itemsOf(*block) : IPTC::Items();
}

// Builds replacements for JpegXMP::withPacket(), keyed by the offsets of the old segments. Empty
// when no mapped field changes, the file has no block or the block stays the same; absent when the
// resources or block can't be read, or a resource outgrows a segment.
std::optional<JpegXMP::Replacements> jpegSegments(QByteArrayView jpeg, const IPTC::Changes &changes)
{
    if (!touchesBlock(changes))
        return JpegXMP::Replacements();
    const auto blocks = jpegBlocks(jpeg);
    if (!blocks)
        return std::nullopt;
    const auto block = iimOf(blocks->resources);
    if (!block)
        return JpegXMP::Replacements();
    const auto made = newBlock(*block, changes);
    if (!made)
        return std::nullopt;
    if (!made->changed)
        return JpegXMP::Replacements();
    const auto segments = segmentsOf(withBlock(blocks->resources, made->bytes));
    if (!segments)
        return std::nullopt;
    JpegXMP::Replacements replacements;
    // New segments take the old places one by one, and the last place takes whatever is left. Two
    // old and three new give the first place one segment and the second two; three old and one new
    // leave the later places with empty lists, which drop those segments.
    for (qsizetype i = 0; i < blocks->segments.size(); ++i) {
        const bool last = i == blocks->segments.size() - 1;
        replacements.insert(blocks->segments[i].offset, last ? segments->mid(i) : segments->mid(i, 1));
    }
    return replacements;
}

QByteArray newBlock(const IPTC::Changes &changes)
{
    // The record's version first, as the standard asks of every block.
    static const QByteArray versionOnly = IptcIim::serialized({{IptcIim::applicationRecord, 0, QByteArray("\0\4", 2)}});
    // Starting from a block with just the version dataset lets the usual edit do the work. If no
    // value lands, the block is unchanged and the result is empty, which newJpegSegments() turns
    // into no segments.
    const auto made = newBlock(versionOnly, changes);
    return made && made->changed ? made->bytes : QByteArray();
}

QList<QByteArray> newJpegSegments(const QByteArray &block)
{
    if (block.isEmpty())
        return {};
    // withBlock() replaces an IPTC resource but doesn't create one, so an empty one is supplied
    // for it to fill; the digest is added along the way. A block too large for one segment gives
    // an empty list.
    return segmentsOf(withBlock({{PhotoshopResources::iptcId, QByteArray(2, '\0'), {}}}, block)).value_or(QList<QByteArray>());
}

// Edits the trailer's own copy, apart from the one in the APP13 segments. Absent covers every case
// with nothing to write: no mapped field, no trailer block, an unreadable block or no change.
std::optional<QByteArray> trailerBlock(QByteArrayView jpeg, const IPTC::Changes &changes)
{
    const auto block = touchesBlock(changes) ? IptcTrailers::block(jpeg) : std::nullopt;
    const auto made = block ? newBlock(*block, changes) : std::nullopt;
    return made && made->changed ? std::optional(made->bytes) : std::nullopt;
}

// Gives the new values of up to two IFD0 tags, for TiffEdit to write. An empty list means nothing
// needs changing; absent means something there can't be read.
std::optional<QList<TiffEdit::TagValue>> tiffTags(QByteArrayView file, const IPTC::Changes &changes)
{
    if (!touchesBlock(changes))
        return QList<TiffEdit::TagValue>();
    const auto tiff = TiffStructure::at(file, 0, file.size());
    const auto ifd0 = tiff ? tiff->ifd(tiff->firstIfdOffset()) : std::nullopt;
    if (!ifd0)
        return std::nullopt;
    const TiffStructure::Entry *iptc = ifd0->find(iptcTag);
    const TiffStructure::Entry *photoshop = ifd0->find(photoshopTag);
    const auto iptcValue = iptc ? tiff->value(*iptc) : std::nullopt;
    const auto photoshopValue = photoshop ? tiff->value(*photoshop) : std::nullopt;
    const auto resources = photoshopValue ? PhotoshopResources::resources(*photoshopValue) : std::nullopt;
    // A tag that is there but unreadable stops the edit for both, since updating just the other
    // would leave the two copies of the block or its digest disagreeing.
    if ((iptc && !iptcValue) || (photoshop && !resources))
        return std::nullopt;
    const auto block = iptcValue ? std::optional<QByteArray>(iptcValue->toByteArray()) : resources ? iimOf(*resources) : std::nullopt;
    if (!block)
        return QList<TiffEdit::TagValue>();
    const auto made = newBlock(*block, changes);
    if (!made)
        return std::nullopt;
    QList<TiffEdit::TagValue> values;
    if (!made->changed)
        return values;
    // Photoshop stores the block as 32-bit numbers, padded to whole ones; readers take the
    // digest over the block as stored, padding included.
    const bool numbers = iptc && iptc->type == TiffStructure::Long;
    // Ten bytes get (4 - 2) % 4 = 2 zeros; twelve get (4 - 0) % 4 = 0, the outer remainder
    // preventing four needless ones.
    const QByteArray stored = made->bytes + QByteArray(numbers ? (4 - made->bytes.size() % 4) % 4 : 0, '\0');
    if (iptc)
        values.append({iptcTag, TiffStructure::Type(iptc->type), stored});
    // Resources with neither the block nor its digest have nothing that depends on the new block,
    // so their tag is left out of the edit.
    const bool keepsDigest = resources && std::any_of(resources->begin(), resources->end(), [](const Resource &r) {
        return r.id == PhotoshopResources::iptcId || r.id == PhotoshopResources::iptcDigestId;
    });
    // The same padded bytes go in here, so the digest matches the block stored in the IPTC tag.
    if (keepsDigest)
        values.append({photoshopTag, TiffStructure::Type(photoshop->type), PhotoshopResources::serialized(withBlock(*resources, stored))});
    return values;
}

// Resources without a block come back as they were; an edit doesn't create one. Absent when the
// block can't be parsed, in which case the caller goes on with the old resources.
std::optional<QList<Resource>> withChanges(const QList<Resource> &resources, const IPTC::Changes &changes)
{
    const auto block = touchesBlock(changes) ? iimOf(resources) : std::nullopt;
    if (!block)
        return resources;
    const auto made = newBlock(*block, changes);
    if (!made)
        return std::nullopt;
    return made->changed ? withBlock(resources, made->bytes) : resources;
}

} // namespace LegacyIptc
