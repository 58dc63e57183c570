/*
 * Finds, replaces and adds the Exif or XMP item in the bytes of a HEIF file. parse() turns the box
 * tree into a Structure, and data(), withData() and sameContent() start from that. For a change,
 * withData() settles which bytes go or which item is new, then measures the rebuilt meta box,
 * relocates the stored offsets through Shift and repeats with wider fields when a value does not
 * fit. Only then does it record edits, so the coded image is not copied. The lookups return
 * pointers into the Structure, which must stay alive and unchanged while they are used.
 */
#include "KorveloCore/Metadata/Embedded/HeifItems.h"

#include "KorveloCore/Support/ByteReader.h"

#include <QSet>

#include <algorithm>

namespace HeifItems {

namespace {

using IsoBoxes::Box;

constexpr quint64 most32 = 0xFFFFFFFF;
const QByteArrayView xmpContentType("application/rdf+xml");

// ---- reading fields -------------------------------------------------------------------

// Reads big-endian fields one after another; any read past the end marks it failed.
class Cursor
{
public:
    // The end is cut to the data's size, so a box that claims more than the file holds fails on
    // reading instead of running past the buffer.
    Cursor(QByteArrayView data, qint64 at, qint64 end) : m_data(data), m_at(at), m_end(std::min<qint64>(end, data.size())) {}

    // Failure is sticky: callers read a run of fields and check once afterwards, and until then a
    // failed number reads as 0.
    bool ok() const { return m_ok; }
    qint64 at() const { return m_at; }

    quint64 number(int bytes)
    {
        // A width of 0 means the field is absent from the table; it reads as 0 and consumes
        // nothing, even at the end of the box.
        if (bytes == 0)
            return 0;
        if (!take(bytes))
            return 0;
        // take() has already moved past the field, so the bytes are addressed backwards from m_at:
        // 00 00 01 02 gives 1 * 256 + 2 = 258.
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(m_data[m_at - bytes + i]);
        return value;
    }
    QByteArray fourcc() { return take(4) ? m_data.sliced(m_at - 4, 4).toByteArray() : QByteArray(); }
    QByteArray text()
    {
        // The search stops at m_end, so a string whose terminating zero lies beyond the box counts
        // as a failure and not as a longer string.
        const qsizetype zero = m_data.first(m_end).indexOf('\0', m_at);
        if (zero < 0) {
            m_ok = false;
            return {};
        }
        const QByteArray value = m_data.sliced(m_at, zero - m_at).toByteArray();
        m_at = zero + 1;
        return value;
    }

private:
    bool take(qint64 bytes)
    {
        // On failure the position stays where it was, and every later take() fails too, even one
        // short enough to fit.
        if (!m_ok || m_end - m_at < bytes) {
            m_ok = false;
            return false;
        }
        m_at += bytes;
        return true;
    }

    QByteArrayView m_data;
    qint64 m_at;
    qint64 m_end;
    bool m_ok = true;
};

// Writes the low `bytes` bytes of the value, highest first; higher bits are dropped, so fitsIn()
// has to be asked beforehand. A width of 0 gives an empty array, which is how absent fields are
// written.
QByteArray bigEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(value >> (8 * (bytes - 1 - i)));
    return out;
}

// Whether a field of this width holds the value unchanged: 70000 fits 4 bytes but not 2, and an
// absent field (0 bytes) can only stand for 0. Any other width is refused.
bool fitsIn(quint64 value, int bytes)
{
    return bytes == 8 || (bytes == 4 && value <= most32) || (bytes == 2 && value <= 0xFFFF) || (bytes == 0 && value == 0);
}

// ---- the model --------------------------------------------------------------------------

struct Extent
{
    // Carried along so that the table can be written back as it was read; no range is worked out
    // from it.
    quint64 index = 0;
    quint64 offset = 0;
    quint64 length = 0;
};

// Where one item's data lies. Each extent starts at base + offset, counted from the start of the
// file for method 0 and from the start of the "idat" payload for method 1.
struct Location
{
    quint32 id = 0;
    quint16 method = 0;
    quint16 reference = 0;
    quint64 base = 0;
    QList<Extent> extents;
};

// The whole location table with its field widths in bytes (0, 4 or 8). The widths apply to all
// items alike, so one large offset widens the field for the entire table.
struct Iloc
{
    int version = 0;
    quint32 flags = 0;
    int offsetSize = 0, lengthSize = 0, baseSize = 0, indexSize = 0;
    QList<Location> items;
};

// What the item information says of one item; contentType is filled only for "mime" items.
struct Info
{
    quint32 id = 0;
    QByteArray type;
    QByteArray contentType;
};

struct Structure
{
    QList<Box> top;
    Box meta;
    QList<Box> children; // of meta
    Iloc iloc;
    int iinfVersion = 0;
    QList<Info> infos;
    // Absent when there is no readable "pitm" box. That only matters when an item is added, since
    // the new reference has to point at the primary image.
    std::optional<quint32> primary;
};

bool matches(const Info &info, Kind kind)
{
    return kind == Kind::Exif ? info.type == "Exif" : info.type == "mime" && info.contentType == xmpContentType;
}

std::pair<int, quint32> versionAndFlags(Cursor &cursor)
{
    const auto word = quint32(cursor.number(4));
    return {int(word >> 24), word & 0xFFFFFF};
}

// Reads the location table, or nothing when a width, the version or the length of the box does not
// work out; half a table would leave some offsets unmoved later.
std::optional<Iloc> parseIloc(QByteArrayView file, const Box &box)
{
    Cursor c(file, box.payload(), box.end());
    Iloc iloc;
    std::tie(iloc.version, iloc.flags) = versionAndFlags(c);
    const auto sizes = c.number(2);
    // Four widths of four bits each: 0x4480 means 4-byte offsets, 4-byte lengths, 8-byte bases and
    // no index.
    iloc.offsetSize = int(sizes >> 12 & 0xF);
    iloc.lengthSize = int(sizes >> 8 & 0xF);
    iloc.baseSize = int(sizes >> 4 & 0xF);
    // In version 0 the last four bits are reserved and not an index width, so they are ignored.
    iloc.indexSize = iloc.version >= 1 ? int(sizes & 0xF) : 0;
    const auto valid = [](int size) { return size == 0 || size == 4 || size == 8; };
    if (iloc.version > 2 || !valid(iloc.offsetSize) || !valid(iloc.lengthSize) || !valid(iloc.baseSize) || !valid(iloc.indexSize))
        return std::nullopt;
    const int idSize = iloc.version < 2 ? 2 : 4;
    const quint64 count = c.number(idSize);
    // Checking ok() in the loop ends it at the first short read, so a damaged count of billions
    // does not run on.
    for (quint64 i = 0; i < count && c.ok(); ++i) {
        Location location;
        location.id = quint32(c.number(idSize));
        // Only the low four bits hold the construction method; the rest of the field is reserved.
        if (iloc.version >= 1)
            location.method = quint16(c.number(2) & 0xF);
        location.reference = quint16(c.number(2));
        location.base = c.number(iloc.baseSize);
        const quint64 extents = c.number(2);
        for (quint64 e = 0; e < extents && c.ok(); ++e) {
            Extent extent;
            extent.index = c.number(iloc.indexSize);
            extent.offset = c.number(iloc.offsetSize);
            extent.length = c.number(iloc.lengthSize);
            location.extents.append(extent);
        }
        iloc.items.append(location);
    }
    return c.ok() ? std::optional<Iloc>(iloc) : std::nullopt;
}

std::optional<Info> parseInfe(QByteArrayView file, const Box &box)
{
    Cursor c(file, box.payload(), box.end());
    const auto [version, flags] = versionAndFlags(c);
    Info info;
    // Versions 0 and 1 carry no item type, only a content type. Calling them "mime" lets matches()
    // find an XMP item in either form.
    if (version <= 1) {
        info.id = quint32(c.number(2));
        c.number(2); // protection index
        c.text();    // name
        info.contentType = c.text();
        info.type = "mime";
    } else {
        info.id = quint32(c.number(version == 2 ? 2 : 4));
        c.number(2);
        info.type = c.fourcc();
        c.text();
        if (info.type == "mime")
            info.contentType = c.text();
    }
    return c.ok() ? std::optional<Info>(info) : std::nullopt;
}

bool parseIinf(QByteArrayView file, const Box &box, Structure &s)
{
    Cursor c(file, box.payload(), box.end());
    const auto [version, flags] = versionAndFlags(c);
    s.iinfVersion = version;
    // The entry count is only stepped over; the entries are found by walking the child boxes that
    // follow it.
    c.number(version == 0 ? 2 : 4);
    if (!c.ok())
        return false;
    const auto entries = IsoBoxes::children(file, c.at(), box.end());
    if (!entries || std::any_of(entries->begin(), entries->end(), [](const Box &b) { return b.toEnd; }))
        return false;
    for (const Box &entry : *entries) {
        if (entry.type != "infe")
            continue;
        const auto info = parseInfe(file, entry);
        if (!info)
            return false;
        s.infos.append(*info);
    }
    return true;
}

// The common entry of reading, editing and comparing. It gives a Structure only when there is
// exactly one top-level "meta" box, with readable "iloc" and "iinf" boxes and no item number used
// twice within either.
std::optional<Structure> parse(QByteArrayView file)
{
    if (!IsoBoxes::isHeif(file))
        return std::nullopt;
    const auto top = IsoBoxes::children(file, 0, file.size());
    if (!top || std::count_if(top->begin(), top->end(), [](const Box &b) { return b.type == "meta"; }) != 1)
        return std::nullopt;
    Structure s;
    s.top = *top;
    s.meta = *IsoBoxes::find(*top, "meta");
    // "meta" is a full box, so its children begin after 4 bytes of version and flags.
    const auto children = IsoBoxes::children(file, s.meta.payload() + 4, s.meta.end());
    // A box "to the end" inside the meta box would swallow the boxes written after it.
    if (!children || s.meta.payloadSize() < 4 || s.meta.toEnd
        || std::any_of(children->begin(), children->end(), [](const Box &b) { return b.toEnd; }))
        return std::nullopt;
    s.children = *children;
    const Box *iloc = IsoBoxes::find(s.children, "iloc");
    const Box *iinf = IsoBoxes::find(s.children, "iinf");
    if (!iloc || !iinf || !parseIinf(file, *iinf, s))
        return std::nullopt;
    const auto locations = parseIloc(file, *iloc);
    if (!locations)
        return std::nullopt;
    s.iloc = *locations;
    // An item number used twice leaves it open which data belongs to which item.
    QSet<quint32> infos, located;
    for (const Info &info : std::as_const(s.infos))
        infos.insert(info.id);
    for (const Location &location : std::as_const(s.iloc.items))
        located.insert(location.id);
    if (infos.size() != s.infos.size() || located.size() != s.iloc.items.size())
        return std::nullopt;
    // A short "pitm" box does not fail the parse; the primary item just stays unknown.
    if (const Box *pitm = IsoBoxes::find(s.children, "pitm")) {
        Cursor c(file, pitm->payload(), pitm->end());
        const int version = versionAndFlags(c).first;
        const auto id = c.number(version == 0 ? 2 : 4);
        if (c.ok())
            s.primary = quint32(id);
    }
    return s;
}

const Location *locationOf(const Structure &s, quint32 id)
{
    const auto it = std::find_if(s.iloc.items.begin(), s.iloc.items.end(), [&](const Location &l) { return l.id == id; });
    return it == s.iloc.items.end() ? nullptr : &*it;
}

const Info *firstOf(const Structure &s, Kind kind)
{
    const auto it = std::find_if(s.infos.begin(), s.infos.end(), [&](const Info &i) { return matches(i, kind); });
    return it == s.infos.end() ? nullptr : &*it;
}

// The file range of each extent of an item stored in this file (construction method 0).
std::optional<QList<std::pair<qint64, qint64>>> fileRanges(qint64 fileSize, const Location &location)
{
    if (location.method != 0 || location.reference != 0 || location.extents.isEmpty())
        return std::nullopt;
    QList<std::pair<qint64, qint64>> ranges;
    for (const Extent &extent : location.extents) {
        // Base and offset are both 64-bit numbers from the file, so their sum can wrap around; a
        // sum below the base shows that it did. With base 100, offset 50 and length 200 in a file
        // of 1000 bytes the range is 150 to 350. The length is compared with what remains after
        // start, since adding it could wrap as well.
        const quint64 start = location.base + extent.offset;
        if (start < location.base || start > quint64(fileSize) || extent.length == 0 || extent.length > quint64(fileSize) - start)
            return std::nullopt;
        ranges.append({qint64(start), qint64(start + extent.length)});
    }
    return ranges;
}

// Joins the item's extents in table order. Method 1 reads from the "idat" box inside "meta";
// everything else goes through fileRanges(), which turns down methods other than 0.
std::optional<QByteArray> itemBytes(QByteArrayView file, const Structure &s, const Location &location)
{
    QByteArray bytes;
    if (location.method == 1) {
        const Box *idat = IsoBoxes::find(s.children, "idat");
        if (!idat)
            return std::nullopt;
        for (const Extent &extent : location.extents) {
            const quint64 start = location.base + extent.offset;
            const quint64 size = quint64(idat->payloadSize());
            // Length 0 means the rest of the box: with 100 bytes in "idat" and a start of 30 it
            // becomes 70. The start is checked first because the unsigned subtraction would wrap.
            const quint64 length = extent.length == 0 && start <= size ? size - start : extent.length;
            if (start > size || length > size - start)
                return std::nullopt;
            bytes += file.sliced(idat->payload() + qint64(start), qint64(length));
        }
        return bytes;
    }
    const auto ranges = fileRanges(file.size(), location);
    if (!ranges)
        return std::nullopt;
    for (const auto &[from, to] : *ranges)
        bytes += file.sliced(from, to - from);
    return bytes;
}

// ---- writing ----------------------------------------------------------------------------

QByteArray fullBox(QByteArrayView type, int version, quint32 flags, const QByteArray &body)
{
    // The size handed to header() includes the 4 bytes of version and flags, which share one word:
    // version 2 with flags 1 is 0x02000001.
    return IsoBoxes::header(type, body.size() + 4) + bigEndian(quint64(version) << 24 | flags, 4) + body;
}

// The mirror of parseIloc(). The length of the result depends on the widths, the version and the
// numbers of items and extents but not on the values, and withData() relies on that to measure the
// box before the offsets are known.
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

// To be asked before encodeIloc(), which cuts off values too large for their fields. The item
// count and the extent counts have limits too, not only the offsets.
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

// Widens the fields a value may have outgrown to 8 bytes (and the item numbers to 32 bits);
// false when they already are.
bool widen(Iloc &iloc)
{
    const Iloc before = iloc;
    // An absent offset field stays absent when there is a base, because moved() and place() then
    // keep positions in the base.
    if (iloc.offsetSize != 0 || iloc.baseSize == 0)
        iloc.offsetSize = 8;
    iloc.lengthSize = 8;
    if (iloc.baseSize != 0)
        iloc.baseSize = 8;
    iloc.version = 2;
    return iloc.offsetSize != before.offsetSize || iloc.lengthSize != before.lengthSize || iloc.baseSize != before.baseSize
        || iloc.version != before.version;
}

QByteArray newInfe(quint32 id, Kind kind)
{
    // Version 2 has a 16-bit item number and version 3 a 32-bit one; item 65536 is the first to
    // need version 3.
    const int version = id <= 0xFFFF ? 2 : 3;
    QByteArray body = bigEndian(id, version == 2 ? 2 : 4) + bigEndian(0, 2);
    if (kind == Kind::Exif)
        body += QByteArrayLiteral("Exif") + '\0';
    else
        body += QByteArrayLiteral("mime") + '\0' + xmpContentType.toByteArray() + '\0';
    // Hidden: metadata, never an image to show.
    return fullBox("infe", version, 1, body);
}

std::optional<QByteArray> grownIinf(QByteArrayView file, const Box &iinf, quint32 id, Kind kind)
{
    Cursor c(file, iinf.payload(), iinf.end());
    const auto [version, flags] = versionAndFlags(c);
    const quint64 count = c.number(version == 0 ? 2 : 4);
    // A version 0 count has 16 bits, so a box that already lists 65535 entries can't take another.
    if (!c.ok() || (version == 0 && count + 1 > 0xFFFF))
        return std::nullopt;
    const QByteArray entries = file.sliced(c.at(), iinf.end() - c.at()).toByteArray() + newInfe(id, kind);
    return fullBox("iinf", version, flags, bigEndian(count + 1, version == 0 ? 2 : 4) + entries);
}

std::optional<QByteArray> grownIref(QByteArrayView file, const Box *iref, quint32 from, quint32 to)
{
    int version = 0;
    quint32 flags = 0;
    QByteArray references;
    // An existing box keeps its version, because the references copied from it have item numbers
    // of that width; a new number too large for it means no result. Only a box made from nothing
    // can choose 32-bit numbers.
    if (iref) {
        Cursor c(file, iref->payload(), iref->end());
        std::tie(version, flags) = versionAndFlags(c);
        if (!c.ok())
            return std::nullopt;
        references = file.sliced(c.at(), iref->end() - c.at()).toByteArray();
    } else if (from > 0xFFFF || to > 0xFFFF) {
        version = 1;
    }
    const int idSize = version == 0 ? 2 : 4;
    if (!fitsIn(from, idSize) || !fitsIn(to, idSize))
        return std::nullopt;
    // One reference from the new item to one target. Item 21 describing item 1 is 00 15, 00 01, 00
    // 01 with 16-bit numbers.
    const QByteArray body = bigEndian(from, idSize) + bigEndian(1, 2) + bigEndian(to, idSize);
    references += IsoBoxes::header("cdsc", body.size()) + body;
    return fullBox("iref", version, flags, references);
}

// The top-level box that holds [from, to) in its payload.
const Box *holder(const QList<Box> &top, qint64 from, qint64 to)
{
    // Measured from the payload, so a range that touches a box's own header, or spans two boxes,
    // has no holder.
    const auto it = std::find_if(top.begin(), top.end(), [&](const Box &b) { return from >= b.payload() && to <= b.end(); });
    return it == top.end() ? nullptr : &*it;
}

// Where the bytes of the old file land in the new one.
struct Shift
{
    qint64 metaStart = 0, metaEnd = 0, metaDelta = 0;
    bool replacing = false;
    qint64 regionStart = 0, regionEnd = 0, dataDelta = 0;

    // Absent for ranges in the meta box or overlapping the replaced data: nothing can
    // say where those went.
    std::optional<qint64> operator()(qint64 from, qint64 to) const
    {
        if (from < metaEnd && to > metaStart)
            return std::nullopt;
        if (replacing && from < regionEnd && to > regionStart)
            return std::nullopt;
        // Both moves add up for data after both places. With meta ending at 524 and growing by 18,
        // and data ending at 2100 and growing by 50, a range at 3000 lands at 3068 and one at 600
        // at 618.
        return from + (from >= metaEnd ? metaDelta : 0) + (replacing && from >= regionEnd ? dataDelta : 0);
    }
};

// The item locations with every stored offset moved; absent when one can't be.
std::optional<Iloc> moved(const QList<Box> &top, Iloc iloc, qint64 fileSize, const Shift &shift, quint32 target)
{
    for (Location &location : iloc.items) {
        // The target gets its place from place() afterwards. Items in "idat" or in another file
        // have offsets that don't count from the start of this file, so they stay as they are.
        if (location.id == target || location.method != 0 || location.reference != 0)
            continue;
        const auto ranges = fileRanges(fileSize, location);
        if (!ranges)
            return std::nullopt;
        // Data outside a media data box, or across box headers, would be changed by the
        // new box sizes written around it.
        for (const auto &[from, to] : *ranges) {
            const Box *box = holder(top, from, to);
            if (!box || box->type != "mdat")
                return std::nullopt;
        }
        for (qsizetype e = 0; e < ranges->size(); ++e) {
            const auto start = shift((*ranges)[e].first, (*ranges)[e].second);
            if (!start)
                return std::nullopt;
            // Without an offset field the base alone holds the position. Otherwise the base stays
            // and the offset takes up the move: base 1000 and offset 200 moved by 18 give offset
            // 218. An offset can't be negative, so data that would land before its base means no
            // result.
            if (iloc.baseSize > 0 && iloc.offsetSize == 0) {
                location.base = quint64(*start);
            } else if (*start < qint64(location.base)) {
                return std::nullopt;
            } else {
                location.extents[e].offset = quint64(*start) - location.base;
            }
        }
    }
    return iloc;
}

// Gives the item a single extent in this file in place of all it had, or appends it when the table
// does not list it. The position goes into the base only when the table has no offset field, as in
// moved().
void place(Iloc &iloc, quint32 id, qint64 start, qint64 length)
{
    Location location;
    location.id = id;
    Extent extent;
    if (iloc.baseSize > 0 && iloc.offsetSize == 0)
        location.base = quint64(start);
    else
        extent.offset = quint64(start);
    extent.length = quint64(length);
    location.extents.append(extent);
    const auto it = std::find_if(iloc.items.begin(), iloc.items.end(), [&](const Location &l) { return l.id == id; });
    if (it == iloc.items.end())
        iloc.items.append(location);
    else
        *it = location;
}

QByteArray metaWith(QByteArrayView file, const Structure &s, const QByteArray &iloc, const std::optional<QByteArray> &iinf,
                    const std::optional<QByteArray> &iref)
{
    // The version and flags of "meta" come first; then the children follow in their old order,
    // each either rebuilt or copied byte for byte.
    QByteArray body = file.sliced(s.meta.payload(), 4).toByteArray();
    for (const Box &child : s.children) {
        if (child.type == "iloc")
            body += iloc;
        else if (child.type == "iinf" && iinf)
            body += *iinf;
        else if (child.type == "iref" && iref)
            body += *iref;
        else
            body += file.sliced(child.offset, child.size);
    }
    if (iref && !IsoBoxes::find(s.children, "iref"))
        body += *iref;
    return IsoBoxes::header("meta", body.size()) + body;
}

} // namespace

std::optional<QByteArray> data(QByteArrayView file, Kind kind)
{
    const auto s = parse(file);
    const Info *info = s ? firstOf(*s, kind) : nullptr;
    const Location *location = info ? locationOf(*s, info->id) : nullptr;
    return location ? itemBytes(file, *s, *location) : std::nullopt;
}

std::optional<ByteEdits> withData(QByteArrayView file, Kind kind, const QByteArray &data)
{
    const auto s = parse(file);
    // Empty data is turned down because an extent of length 0 does not mean "nothing" but "the
    // rest", and fileRanges() would not accept it on the next reading.
    if (!s || data.isEmpty() || IsoBoxes::find(s->top, "moov"))
        return std::nullopt;
    const Info *info = firstOf(*s, kind);
    ByteEdits edits;
    // Only the old extent of the meta box is known here; metaDelta is filled in by the loop below
    // once the new box has been measured.
    Shift shift{s->meta.offset, s->meta.end(), 0};
    quint32 target = 0;
    std::optional<QByteArray> iinf, iref;
    const Box *holding = nullptr;
    if (info) {
        target = info->id;
        const Location *location = locationOf(*s, target);
        const auto ranges = location ? fileRanges(file.size(), *location) : std::nullopt;
        if (!ranges)
            return std::nullopt;
        // The extents must follow each other without a gap, in order, since they are replaced as
        // one region: 500 to 600 and 600 to 700 become 500 to 700. New data of 260 bytes then
        // gives a dataDelta of 60.
        for (qsizetype e = 1; e < ranges->size(); ++e)
            if ((*ranges)[e].first != (*ranges)[e - 1].second)
                return std::nullopt;
        shift.replacing = true;
        shift.regionStart = ranges->first().first;
        shift.regionEnd = ranges->last().second;
        shift.dataDelta = data.size() - (shift.regionEnd - shift.regionStart);
        holding = holder(s->top, shift.regionStart, shift.regionEnd);
        if (!holding || holding->type != "mdat")
            return std::nullopt;
    } else {
        if (!s->primary)
            return std::nullopt;
        // The new number is one above the highest in either table, so it can't meet a location
        // that has no item information.
        for (const Info &i : s->infos)
            target = std::max(target, i.id);
        for (const Location &l : s->iloc.items)
            target = std::max(target, l.id);
        if (target == 0xFFFFFFFF)
            return std::nullopt;
        ++target;
        iinf = grownIinf(file, *IsoBoxes::find(s->children, "iinf"), target, kind);
        iref = grownIref(file, IsoBoxes::find(s->children, "iref"), target, *s->primary);
        // A last box that runs to the end of the file would take in the "mdat" appended after it.
        if (!iinf || !iref || s->top.last().toEnd)
            return std::nullopt;
    }

    // Works on a copy of the table whose offsets stay those of the old file; each pass below
    // relocates from it afresh, so moves don't pile up.
    Iloc layout = s->iloc;
    // With neither a base nor an offset field there is nowhere to write a position, and with no
    // length field nowhere to write the new size.
    if (layout.offsetSize == 0 && layout.baseSize == 0)
        layout.offsetSize = 4;
    if (layout.lengthSize == 0)
        layout.lengthSize = 4;
    place(layout, target, 0, data.size()); // the shape of the final table: sizes follow
    QByteArray meta;
    for (int attempt = 0;; ++attempt) {
        // The meta box's new size moves what follows it, and the offsets written into it
        // may need wider fields, which change its size again: settle both.
        const qint64 metaSize = metaWith(file, *s, encodeIloc(layout), iinf, iref).size();
        // An example of why this can take two passes: with 4-byte offsets, data at 4,294,967,290
        // moved by 18 no longer fits. widen() then makes the fields 8 bytes, the table grows, and
        // the delta has to be worked out again.
        shift.metaDelta = metaSize - s->meta.size;
        auto relocated = moved(s->top, layout, file.size(), shift, target);
        if (!relocated)
            return std::nullopt;
        // The empty range at the region's start does not count as overlapping the region, so it
        // gets only the meta box's move. New data starts after the header of its own "mdat":
        // 10,000 bytes of file, a delta of 60 and a header of 8 give 10,068.
        const qint64 start = shift.replacing ? *shift(shift.regionStart, shift.regionStart)
                                             : file.size() + shift.metaDelta + IsoBoxes::header("mdat", data.size()).size();
        place(*relocated, target, start, data.size());
        if (fits(*relocated)) {
            meta = metaWith(file, *s, encodeIloc(*relocated), iinf, iref);
            // The offsets were worked out from metaSize, so a box of another size would leave them
            // all pointing beside their data.
            Q_ASSERT(meta.size() == metaSize);
            break;
        }
        if (attempt >= 2 || !widen(layout))
            return std::nullopt;
    }

    // All positions given to the edits are those of the original file; the moves are already in
    // the offsets inside `meta`.
    edits.replace(s->meta.offset, s->meta.size, meta);
    if (shift.replacing) {
        edits.replace(shift.regionStart, shift.regionEnd - shift.regionStart, data);
        // A box that runs to the end of the file stores no size of its own, so there is none to
        // correct.
        if (!holding->toEnd) {
            const qint64 size = holding->size + shift.dataDelta;
            // With a 16-byte header the real size is the 64-bit field after the size and type
            // words. A short header can't hold more than 32 bits, and lengthening it would move
            // data whose offsets are already settled.
            if (holding->header == 16)
                edits.replace(holding->offset + 8, 8, bigEndian(quint64(size), 8));
            else if (size <= qint64(most32))
                edits.replace(holding->offset, 4, bigEndian(quint64(size), 4));
            else
                return std::nullopt;
        }
    } else {
        edits.insert(file.size(), IsoBoxes::header("mdat", data.size()) + data);
    }
    return edits;
}

// Parses both files anew and compares what the items contain, not where they lie, as offsets may
// differ after an edit.
bool sameContent(QByteArrayView original, QByteArrayView edited, const QList<Kind> &changed)
{
    const auto before = parse(original);
    const auto after = parse(edited);
    if (!before || !after || before->primary != after->primary)
        return false;
    QList<quint32> targets;
    qsizetype added = 0;
    for (const Kind kind : changed) {
        const Info *target = firstOf(*before, kind);
        const Info *written = firstOf(*after, kind);
        // A kind that had an item must still use the same number; a kind without one must have
        // gained it, which raises the expected item count by one.
        if (!written || (target && target->id != written->id))
            return false;
        targets.append(written->id);
        added += target ? 0 : 1;
    }
    if (after->infos.size() != before->infos.size() + added)
        return false;
    // Together with the count above and the unique numbers that parse() ensures, finding each old
    // item again shows that nothing else was added.
    for (const Info &info : before->infos) {
        if (targets.contains(info.id))
            continue;
        const auto it = std::find_if(after->infos.begin(), after->infos.end(), [&](const Info &i) { return i.id == info.id; });
        const Location *was = locationOf(*before, info.id);
        const Location *is = locationOf(*after, info.id);
        if (it == after->infos.end() || it->type != info.type || it->contentType != info.contentType || !was != !is)
            return false;
        if (was && itemBytes(original, *before, *was) != itemBytes(edited, *after, *is))
            return false;
    }
    // Properties, groups, the primary item and the item data box stay as they were; the
    // references only gain the new item's.
    const auto others = [](const QList<Box> &boxes, QByteArrayView file) {
        QList<QByteArrayView> kept;
        for (const Box &box : boxes)
            if (box.type != "iloc" && box.type != "iinf" && box.type != "iref")
                kept.append(file.sliced(box.offset, box.size));
        return kept;
    };
    if (others(before->children, original) != others(after->children, edited))
        return false;
    const Box *refBefore = IsoBoxes::find(before->children, "iref");
    const Box *refAfter = IsoBoxes::find(after->children, "iref");
    // grownIref() appends after the old references and keeps version and flags, so the old payload
    // has to be a prefix of the new one.
    if (refBefore
        && (!refAfter
            || !edited.sliced(refAfter->payload(), refAfter->payloadSize()).startsWith(original.sliced(refBefore->payload(), refBefore->payloadSize()))))
        return false;
    // "meta" and "mdat" are left out because their sizes and bytes may change; their contents were
    // compared above. The other boxes must match in bytes and in order.
    const auto topOthers = [](const QList<Box> &boxes, QByteArrayView file) {
        QList<QByteArrayView> kept;
        for (const Box &box : boxes)
            if (box.type != "meta" && box.type != "mdat")
                kept.append(file.sliced(box.offset, box.size));
        return kept;
    };
    return topOthers(before->top, original) == topOthers(after->top, edited);
}

} // namespace HeifItems
