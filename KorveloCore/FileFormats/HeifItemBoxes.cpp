// Reading a HEIF file's item boxes: the item information, the item locations and the
// primary item, and the data they locate.
#include "KorveloCore/FileFormats/HeifItemBoxes.h"

#include "KorveloCore/Support/ByteReader.h"

#include <QSet>

namespace HeifItemBoxes {

namespace {

bool matches(const Info &info, Kind kind)
{
    return kind == Kind::Exif ? info.type == "Exif" : info.type == "mime" && info.contentType == xmpContentType;
}

std::optional<Iloc> parseIloc(QByteArrayView file, const Box &box)
{
    Cursor c(file, box.payload(), box.end());
    Iloc iloc;
    std::tie(iloc.version, iloc.flags) = versionAndFlags(c);
    const auto sizes = c.number(2);
    iloc.offsetSize = int(sizes >> 12 & 0xF);
    iloc.lengthSize = int(sizes >> 8 & 0xF);
    iloc.baseSize = int(sizes >> 4 & 0xF);
    iloc.indexSize = iloc.version >= 1 ? int(sizes & 0xF) : 0;
    const auto valid = [](int size) { return size == 0 || size == 4 || size == 8; };
    if (iloc.version > 2 || !valid(iloc.offsetSize) || !valid(iloc.lengthSize) || !valid(iloc.baseSize) || !valid(iloc.indexSize))
        return std::nullopt;
    const int idSize = iloc.version < 2 ? 2 : 4;
    const quint64 count = c.number(idSize);
    for (quint64 i = 0; i < count && c.ok(); ++i) {
        Location location;
        location.id = quint32(c.number(idSize));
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
    const int version = versionAndFlags(c).first;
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

} // namespace

std::pair<int, quint32> versionAndFlags(Cursor &cursor)
{
    const auto word = quint32(cursor.number(4));
    return {int(word >> 24), word & 0xFFFFFF};
}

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

std::optional<QList<std::pair<qint64, qint64>>> fileRanges(qint64 fileSize, const Location &location)
{
    if (location.method != 0 || location.reference != 0 || location.extents.isEmpty())
        return std::nullopt;
    QList<std::pair<qint64, qint64>> ranges;
    for (const Extent &extent : location.extents) {
        const quint64 start = location.base + extent.offset;
        if (start < location.base || start > quint64(fileSize) || extent.length == 0 || extent.length > quint64(fileSize) - start)
            return std::nullopt;
        ranges.append({qint64(start), qint64(start + extent.length)});
    }
    return ranges;
}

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

std::optional<QByteArray> data(QByteArrayView file, Kind kind)
{
    const auto s = parse(file);
    const Info *info = s ? firstOf(*s, kind) : nullptr;
    const Location *location = info ? locationOf(*s, info->id) : nullptr;
    return location ? itemBytes(file, *s, *location) : std::nullopt;
}

std::optional<qint64> exifTiffStart(QByteArrayView exifItem)
{
    const auto offset = ByteReader::be32(exifItem, 0);
    return offset && qint64(*offset) <= exifItem.size() - 4 ? std::optional<qint64>(4 + qint64(*offset)) : std::nullopt;
}

} // namespace HeifItemBoxes
