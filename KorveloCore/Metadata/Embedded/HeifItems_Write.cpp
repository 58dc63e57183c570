// Giving an item new data without touching the coded image: the new data takes the old
// data's place (or goes into a new "mdat" at the end), and the item locations are moved
// past the size changes.
#include "KorveloCore/Metadata/Embedded/HeifItems_Internal.h"

namespace HeifItems {

using namespace Internal;

namespace {

// ---- moving item locations --------------------------------------------------------------

// The top-level box that holds [from, to) in its payload.
const Box *holder(const QList<Box> &top, qint64 from, qint64 to)
{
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
        return from + (from >= metaEnd ? metaDelta : 0) + (replacing && from >= regionEnd ? dataDelta : 0);
    }
};

// The item locations with every stored offset moved; absent when one can't be.
std::optional<Iloc> moved(const QList<Box> &top, Iloc iloc, qint64 fileSize, const Shift &shift, quint32 target)
{
    for (Location &location : iloc.items) {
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

} // namespace

std::optional<ByteEdits> withData(QByteArrayView file, Kind kind, const QByteArray &data)
{
    const auto s = parse(file);
    if (!s || data.isEmpty() || IsoBoxes::find(s->top, "moov"))
        return std::nullopt;
    const Info *info = firstOf(*s, kind);
    ByteEdits edits;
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
        for (const Info &i : s->infos)
            target = std::max(target, i.id);
        for (const Location &l : s->iloc.items)
            target = std::max(target, l.id);
        if (target == 0xFFFFFFFF)
            return std::nullopt;
        ++target;
        iinf = grownIinf(file, *IsoBoxes::find(s->children, "iinf"), target, kind);
        iref = grownIref(file, IsoBoxes::find(s->children, "iref"), target, *s->primary);
        if (!iinf || !iref || s->top.last().toEnd)
            return std::nullopt;
    }

    Iloc layout = s->iloc;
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
        shift.metaDelta = metaSize - s->meta.size;
        auto relocated = moved(s->top, layout, file.size(), shift, target);
        if (!relocated)
            return std::nullopt;
        const qint64 start = shift.replacing ? *shift(shift.regionStart, shift.regionStart)
                                             : file.size() + shift.metaDelta + IsoBoxes::header("mdat", data.size()).size();
        place(*relocated, target, start, data.size());
        if (fits(*relocated)) {
            meta = metaWith(file, *s, encodeIloc(*relocated), iinf, iref);
            Q_ASSERT(meta.size() == metaSize);
            break;
        }
        if (attempt >= 2 || !widen(layout))
            return std::nullopt;
    }

    edits.replace(s->meta.offset, s->meta.size, meta);
    if (shift.replacing) {
        edits.replace(shift.regionStart, shift.regionEnd - shift.regionStart, data);
        if (!holding->toEnd) {
            const qint64 size = holding->size + shift.dataDelta;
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

} // namespace HeifItems
