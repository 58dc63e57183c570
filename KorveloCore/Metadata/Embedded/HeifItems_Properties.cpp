// The item properties of a HEIF file and the transforms among them: "irot" turns the
// picture anticlockwise by quarter turns, "imir" exchanges its top and bottom (axis 0) or
// its left and right (axis 1), each acting on the picture as the ones before left it.
#include "KorveloCore/Metadata/Embedded/HeifItems_Internal.h"

namespace HeifItems::Internal {

namespace {

// One "irot" or "imir" as it is stored: the box type and its single payload byte, whose unused
// upper bits are kept here and masked off in after().
struct Transform
{
    QByteArray type;
    quint8 value = 0;
};

bool isTransform(const Box &box)
{
    return box.type == "irot" || box.type == "imir";
}

// Only the low bits of the value count: bit 0 picks the mirror's axis and bits 0 and 1 the number
// of quarter turns, so an "irot" of 3 turns the picture three times.
Orientation after(Orientation shown, const Transform &transform)
{
    if (transform.type == "imir")
        return transform.value & 1 ? shown.mirroredHorizontally() : shown.mirroredVertically();
    for (int turn = 0; turn < (transform.value & 3); ++turn)
        shown = shown.rotated(false);
    return shown;
}

// The transforms that show a picture in `orientation`: a turn, then a mirror, the order
// HEIF requires of them.
QList<Transform> transformsFor(Orientation orientation)
{
    // Four turns, each with and without a mirror, give eight different results, so at most one
    // pair fits. Upright gives an empty list, and a top-to-bottom mirror comes out as "irot" 2
    // followed by "imir" 1.
    for (const bool mirrored : {false, true}) {
        for (quint8 angle = 0; angle < 4; ++angle) {
            QList<Transform> transforms;
            if (angle != 0)
                transforms.append({"irot", angle});
            if (mirrored)
                transforms.append({"imir", 1});
            Orientation shown;
            for (const Transform &transform : transforms)
                shown = after(shown, transform);
            if (shown == orientation)
                return transforms;
        }
    }
    Q_UNREACHABLE();
    return {};
}

// Null when the item has no entry. The pointer leads into p.items and holds only while that list
// is unchanged.
const ItemProperties *itemOf(const Properties &p, quint32 id)
{
    const auto it = std::find_if(p.items.begin(), p.items.end(), [&](const ItemProperties &i) { return i.id == id; });
    return it == p.items.end() ? nullptr : &*it;
}

// Null both for index 0, which names no property, and for an index past the last box. Callers that
// must tell the two apart look at the index as well.
const Box *boxOf(const Properties &p, const Association &association)
{
    return association.index >= 1 && association.index <= p.boxes.size() ? &p.boxes[association.index - 1] : nullptr;
}

bool namesMissingProperty(const Properties &p)
{
    return std::any_of(p.items.begin(), p.items.end(), [&](const ItemProperties &item) {
        return std::any_of(item.associations.begin(), item.associations.end(), [&](const Association &a) { return a.index > p.boxes.size(); });
    });
}

// Bit 0 of the "ipma" flags sets the width of every association in the box: two bytes with a
// 15-bit index, or one byte with a 7-bit index.
bool wide(const Properties &p)
{
    return (p.flags & 1) != 0;
}

// Nothing is range-checked here: the caller makes sure that an item has at most 255 associations
// and that each index fits the width the flags give.
QByteArray encodeIpma(const Properties &p)
{
    QByteArray body = bigEndian(quint64(p.items.size()), 4);
    for (const ItemProperties &item : p.items) {
        body += bigEndian(item.id, p.version < 1 ? 2 : 4) + bigEndian(quint64(item.associations.size()), 1);
        for (const Association &a : item.associations)
            body += wide(p) ? bigEndian(quint64(a.essential) << 15 | a.index, 2) : bigEndian(quint64(a.essential) << 7 | a.index, 1);
    }
    return fullBox("ipma", p.version, p.flags, body);
}

// Fills the version, flags and items of p, whose item list must start out empty. Both loops stop
// once the cursor fails, so a count larger than the box can hold ends in false.
bool parseIpma(QByteArrayView file, const Box &ipma, Properties &p)
{
    Cursor c(file, ipma.payload(), ipma.end());
    std::tie(p.version, p.flags) = versionAndFlags(c);
    const quint64 count = c.number(4);
    const int bits = wide(p) ? 15 : 7;
    for (quint64 i = 0; i < count && c.ok(); ++i) {
        ItemProperties item;
        item.id = quint32(c.number(p.version < 1 ? 2 : 4));
        const quint64 associations = c.number(1);
        for (quint64 a = 0; a < associations && c.ok(); ++a) {
            const quint64 word = c.number(wide(p) ? 2 : 1);
            // The top bit is the essential mark and the rest the index: a narrow 0x83 is essential
            // with index 3, which is 0x8003 in the wide form.
            item.associations.append({(word >> bits & 1) != 0, quint16(word & ((1u << bits) - 1))});
        }
        // An item listed twice leaves it open which properties it has.
        if (itemOf(p, item.id))
            return false;
        p.items.append(item);
    }
    return c.ok();
}

} // namespace

std::optional<Properties> parseProperties(QByteArrayView file, const Structure &s)
{
    const Box *iprp = IsoBoxes::find(s.children, "iprp");
    const auto children = iprp ? IsoBoxes::children(file, iprp->payload(), iprp->end()) : std::nullopt;
    const auto one = [&](QByteArrayView type) {
        return std::count_if(children->begin(), children->end(), [&](const Box &b) { return b.type == type; }) == 1;
    };
    // The test for children has to come first, as the lambda dereferences them. A box running to
    // the end is refused because turnedIprp() copies boxes as they are and may write others behind
    // them.
    if (!children || !one("ipco") || !one("ipma") || std::any_of(children->begin(), children->end(), [](const Box &b) { return b.toEnd; }))
        return std::nullopt;
    Properties p;
    p.iprp = *iprp;
    p.children = *children;
    const Box &ipco = *IsoBoxes::find(p.children, "ipco");
    const auto boxes = IsoBoxes::children(file, ipco.payload(), ipco.end());
    if (!boxes || std::any_of(boxes->begin(), boxes->end(), [](const Box &b) { return b.toEnd; }))
        return std::nullopt;
    p.boxes = *boxes;
    if (!parseIpma(file, *IsoBoxes::find(p.children, "ipma"), p))
        return std::nullopt;
    return p;
}

QList<quint32> shownItems(QByteArrayView file, const Structure &s)
{
    Q_ASSERT(s.primary);
    QList<quint32> ids{*s.primary};
    const Box *iref = IsoBoxes::find(s.children, "iref");
    if (!iref)
        return ids;
    Cursor c(file, iref->payload(), iref->end());
    // Version 0 of "iref" has 16-bit item numbers, later ones 32-bit. Reading the version also
    // moves the cursor to the first reference, where the child boxes begin.
    const int idSize = versionAndFlags(c).first == 0 ? 2 : 4;
    const auto references = c.ok() ? IsoBoxes::children(file, c.at(), iref->end()) : std::nullopt;
    if (!references)
        return ids;
    for (const Box &reference : *references) {
        if (reference.type != "thmb")
            continue;
        Cursor r(file, reference.payload(), reference.end());
        const auto from = quint32(r.number(idSize));
        const quint64 count = r.number(2);
        for (quint64 i = 0; i < count && r.ok(); ++i) {
            const auto to = quint32(r.number(idSize));
            // A number from a failed read must not pass for the primary item, and a thumbnail that
            // refers to it twice is listed once.
            if (r.ok() && to == *s.primary && !ids.contains(from))
                ids.append(from);
        }
    }
    return ids;
}

std::optional<Orientation> shownOrientation(QByteArrayView file, const Properties &p, quint32 id)
{
    Orientation shown;
    // An item without an entry has no transforms and is shown upright.
    const ItemProperties *item = itemOf(p, id);
    if (!item)
        return shown;
    for (const Association &association : item->associations) {
        const Box *box = boxOf(p, association);
        if (association.index != 0 && !box)
            return std::nullopt;
        if (!box || !isTransform(*box))
            continue;
        if (box->payloadSize() < 1)
            return std::nullopt;
        shown = after(shown, {box->type, quint8(file[box->payload()])});
    }
    return shown;
}

std::optional<QByteArray> turnedIprp(QByteArrayView file, const Properties &p, const QList<quint32> &ids, Orientation orientation)
{
    // An index past the last property would come to name one the turn adds.
    if (namesMissingProperty(p))
        return std::nullopt;
    // Only the items and flags of the copy change. Associations are still looked up in p, whose
    // boxes match the old indexes.
    Properties turned = p;
    QByteArray ipco;
    QList<QByteArrayView> existing;
    for (const Box &box : p.boxes) {
        existing.append(file.sliced(box.offset, box.size));
        ipco += existing.last();
    }
    QList<QByteArray> added;
    // A property the same as one there is shared rather than written again, so that
    // turning a photo back and forth does not grow it.
    const auto indexOf = [&](const QByteArray &box) {
        const qsizetype at = existing.indexOf(box);
        if (at >= 0)
            return at + 1;
        const qsizetype addedAt = added.indexOf(box);
        if (addedAt >= 0)
            return existing.size() + addedAt + 1;
        added.append(box);
        ipco += box;
        return existing.size() + added.size();
    };
    for (const quint32 id : ids) {
        const auto item = std::find_if(turned.items.begin(), turned.items.end(), [&](const ItemProperties &i) { return i.id == id; });
        if (item == turned.items.end())
            return std::nullopt;
        // Only the links go. The old transform boxes stay in "ipco", since removing one would
        // renumber those behind it and other items may still use it.
        item->associations.removeIf([&](const Association &a) {
            const Box *box = boxOf(p, a);
            return box && isTransform(*box);
        });
        for (const Transform &transform : transformsFor(orientation)) {
            const qsizetype index = indexOf(IsoBoxes::header(transform.type, 1) + char(transform.value));
            if (index > 0x7FFF)
                return std::nullopt;
            // Index 127 is the last to fit seven bits. From 128 on the whole "ipma" is written
            // wide, the associations of untouched items included.
            if (index > 0x7F)
                turned.flags |= 1;
            // Marked essential, so that a reader may not ignore the transform. Appending keeps the
            // turn ahead of the mirror.
            item->associations.append({true, quint16(index)});
        }
        // The number of associations is stored in one byte.
        if (item->associations.size() > 0xFF)
            return std::nullopt;
    }
    QByteArray body;
    // The children keep their order, and those other than "ipco" and "ipma" are copied byte for
    // byte.
    for (const Box &child : p.children) {
        if (child.type == "ipco")
            body += IsoBoxes::header("ipco", ipco.size()) + ipco;
        else if (child.type == "ipma")
            body += encodeIpma(turned);
        else
            body += file.sliced(child.offset, child.size);
    }
    return IsoBoxes::header("iprp", body.size()) + body;
}

// Gives bytes rather than indexes, so two files compare equal even where their properties are
// numbered differently. The views point into the file, which must outlive them.
QList<QByteArrayView> propertiesBesidesTransforms(QByteArrayView file, const Properties &p, quint32 id)
{
    QList<QByteArrayView> properties;
    if (const ItemProperties *item = itemOf(p, id)) {
        for (const Association &association : item->associations) {
            const Box *box = boxOf(p, association);
            // An empty view holds the place of an association that names no box, so that it still
            // counts in a comparison.
            if (!box)
                properties.append(QByteArrayView());
            else if (!isTransform(*box))
                properties.append(file.sliced(box->offset, box->size));
        }
    }
    return properties;
}

} // namespace HeifItems::Internal
