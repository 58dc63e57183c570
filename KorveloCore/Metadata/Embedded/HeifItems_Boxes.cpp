// Writing the meta box anew: its item locations encoded, its item information and
// references grown by a new item, every other box copied as it was.
#include "KorveloCore/Metadata/Embedded/HeifItems_Internal.h"

namespace HeifItems::Internal {

namespace {

// The limits go by width: 65535 is the last value for 2 bytes, and a field of 0 bytes passes only
// the value 0 it is read back as.
bool fitsIn(quint64 value, int bytes)
{
    return bytes == 8 || (bytes == 4 && value <= most32) || (bytes == 2 && value <= 0xFFFF) || (bytes == 0 && value == 0);
}

QByteArray newInfe(quint32 id, Kind kind)
{
    // The smallest version that can hold the number, so that item 300 is written in 2 bytes and
    // item 70000 in 4.
    const int version = id <= 0xFFFF ? 2 : 3;
    QByteArray body = bigEndian(id, version == 2 ? 2 : 4) + bigEndian(0, 2);
    if (kind == Kind::Exif)
        body += QByteArrayLiteral("Exif") + '\0';
    else
        body += QByteArrayLiteral("mime") + '\0' + xmpContentType.toByteArray() + '\0';
    // Hidden: metadata, never an image to show.
    return fullBox("infe", version, 1, body);
}

} // namespace

// Cuts the value to the width without a sign of it: 0x12345 in 2 bytes becomes 23 45. Callers
// check the width first.
QByteArray bigEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(value >> (8 * (bytes - 1 - i)));
    return out;
}

QByteArray fullBox(QByteArrayView type, int version, quint32 flags, const QByteArray &body)
{
    // `body` comes without version and flags; their 4 bytes are added here and counted in the
    // size.
    return IsoBoxes::header(type, body.size() + 4) + bigEndian(quint64(version) << 24 | flags, 4) + body;
}

// Fields of width 0 add no bytes, and the method is written from version 1 on. A table raised from
// version 0 to 2 by widen() therefore gains 2 bytes per item for it, besides the wider numbers.
QByteArray encodeIloc(const Iloc &iloc)
{
    const int idSize = iloc.version < 2 ? 2 : 4;
    QByteArray body = bigEndian(quint64(iloc.offsetSize << 12 | iloc.lengthSize << 8 | iloc.baseSize << 4 | iloc.indexSize), 2);
    body += bigEndian(quint64(iloc.items.size()), idSize);
    for (const Location &location : iloc.items) {
        body += bigEndian(location.id, idSize);
        if (iloc.version >= 1)
            body += bigEndian(location.method, 2);
        body += bigEndian(location.reference, 2);
        body += bigEndian(location.base, iloc.baseSize);
        body += bigEndian(quint64(location.extents.size()), 2);
        for (const Extent &extent : location.extents) {
            body += bigEndian(extent.index, iloc.indexSize);
            body += bigEndian(extent.offset, iloc.offsetSize);
            body += bigEndian(extent.length, iloc.lengthSize);
        }
    }
    return fullBox("iloc", iloc.version, iloc.flags, body);
}

// Covers every number encodeIloc() writes with a chosen width, so that a true result means nothing
// is cut off.
bool fits(const Iloc &iloc)
{
    const int idSize = iloc.version < 2 ? 2 : 4;
    if (!fitsIn(quint64(iloc.items.size()), idSize))
        return false;
    return std::all_of(iloc.items.begin(), iloc.items.end(), [&](const Location &l) {
        return fitsIn(l.id, idSize) && fitsIn(l.base, iloc.baseSize) && l.extents.size() <= 0xFFFF
            && std::all_of(l.extents.begin(), l.extents.end(), [&](const Extent &e) {
                   return fitsIn(e.offset, iloc.offsetSize) && fitsIn(e.length, iloc.lengthSize) && fitsIn(e.index, iloc.indexSize);
               });
    });
}

bool widen(Iloc &iloc)
{
    const Iloc before = iloc;
    // A table that keeps positions in the base alone goes on doing so; adding an offset field
    // would change which of the two holds them.
    if (iloc.offsetSize != 0 || iloc.baseSize == 0)
        iloc.offsetSize = 8;
    iloc.lengthSize = 8;
    if (iloc.baseSize != 0)
        iloc.baseSize = 8;
    iloc.version = 2;
    // False tells the caller that another try would give the same widths and fail the same way.
    return iloc.offsetSize != before.offsetSize || iloc.lengthSize != before.lengthSize || iloc.baseSize != before.baseSize
        || iloc.version != before.version;
}

std::optional<QByteArray> grownIinf(QByteArrayView file, const Box &iinf, quint32 id, Kind kind)
{
    Cursor c(file, iinf.payload(), iinf.end());
    const auto [version, flags] = versionAndFlags(c);
    const quint64 count = c.number(version == 0 ? 2 : 4);
    if (!c.ok() || (version == 0 && count + 1 > 0xFFFF))
        return std::nullopt;
    // The old entries are copied as raw bytes behind the new count, so fields that the parser does
    // not keep, such as names, survive.
    const QByteArray entries = file.sliced(c.at(), iinf.end() - c.at()).toByteArray() + newInfe(id, kind);
    return fullBox("iinf", version, flags, bigEndian(count + 1, version == 0 ? 2 : 4) + entries);
}

std::optional<QByteArray> grownIref(QByteArrayView file, const Box *iref, quint32 from, quint32 to)
{
    int version = 0;
    quint32 flags = 0;
    QByteArray references;
    if (iref) {
        Cursor c(file, iref->payload(), iref->end());
        std::tie(version, flags) = versionAndFlags(c);
        if (!c.ok())
            return std::nullopt;
        references = file.sliced(c.at(), iref->end() - c.at()).toByteArray();
    } else if (from > 0xFFFF || to > 0xFFFF) {
        // Only a new box may choose 32-bit numbers; the references in an existing one are already
        // written in its own width.
        version = 1;
    }
    const int idSize = version == 0 ? 2 : 4;
    if (!fitsIn(from, idSize) || !fitsIn(to, idSize))
        return std::nullopt;
    const QByteArray body = bigEndian(from, idSize) + bigEndian(1, 2) + bigEndian(to, idSize);
    references += IsoBoxes::header("cdsc", body.size()) + body;
    return fullBox("iref", version, flags, references);
}

// `replaced` maps a box type to the complete new box, header included. An empty value leaves the
// box out.
QByteArray metaWith(QByteArrayView file, const Structure &s, const QMap<QByteArray, QByteArray> &replaced)
{
    QByteArray body = file.sliced(s.meta.payload(), 4).toByteArray();
    for (const Box &child : s.children)
        body += replaced.contains(child.type) ? replaced[child.type] : file.sliced(child.offset, child.size).toByteArray();
    // Types that "meta" did not have yet go at the end, in the map's key order, so the children
    // already there keep their order.
    for (auto it = replaced.begin(); it != replaced.end(); ++it)
        if (!IsoBoxes::find(s.children, it.key()))
            body += it.value();
    return IsoBoxes::header("meta", body.size()) + body;
}

} // namespace HeifItems::Internal
