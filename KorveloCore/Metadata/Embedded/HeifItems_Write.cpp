// Giving an item new data without touching the coded image: an edit is planned (which
// item, which "mdat" region, which boxes grow), the item locations are relocated past the
// size changes, and the edits are emitted.
#include "KorveloCore/Metadata/Embedded/HeifItems_Internal.h"

namespace HeifItems::Internal {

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

// The item locations with every stored offset but the target's moved; absent when one
// can't be.
std::optional<Iloc> moved(const QList<Box> &top, Iloc iloc, qint64 fileSize, const Shift &shift, std::optional<quint32> target)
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
        QList<qint64> starts;
        for (const auto &[from, to] : *ranges) {
            const auto start = shift(from, to);
            if (!start)
                return std::nullopt;
            starts.append(*start);
        }
        // Data that moved in front of its base (behind a meta box that shrank) takes the
        // base with it.
        if (iloc.baseSize > 0 && iloc.offsetSize > 0)
            location.base = std::min(location.base, quint64(*std::min_element(starts.begin(), starts.end())));
        for (qsizetype e = 0; e < starts.size(); ++e) {
            if (iloc.baseSize > 0 && iloc.offsetSize == 0)
                location.base = quint64(starts[e]);
            else if (starts[e] < qint64(location.base))
                return std::nullopt;
            else
                location.extents[e].offset = quint64(starts[e]) - location.base;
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

// ---- plan ---------------------------------------------------------------------------------

// What an edit changes besides the item locations: the item that gets the data (none for
// a turn, which changes the item properties only), the item information and references
// grown by it when it is new, and the region of the top-level "mdat" whose data it
// replaces (a new item's data goes into a new "mdat" at the end instead). The shift's
// meta box part is settled by the relocation.
struct Plan
{
    std::optional<quint32> target;
    std::optional<QByteArray> iinf, iref, iprp;
    const Box *holding = nullptr; // the "mdat", when replacing
    Shift shift;
};

// Whether a box's size field can state its new size: a box running to the end of the file
// states none.
bool sizeFieldHolds(const Box &box, qint64 size)
{
    return box.toEnd || box.header == 16 || size <= qint64(most32);
}

// The old data must be one run of bytes inside one top-level "mdat", so that the new data
// can take its place.
std::optional<Plan> replacementPlan(QByteArrayView file, const Structure &s, quint32 id, qint64 dataSize)
{
    const Location *location = locationOf(s, id);
    const auto ranges = location ? fileRanges(file.size(), *location) : std::nullopt;
    if (!ranges)
        return std::nullopt;
    for (qsizetype e = 1; e < ranges->size(); ++e)
        if ((*ranges)[e].first != (*ranges)[e - 1].second)
            return std::nullopt;
    Plan plan;
    plan.target = id;
    plan.shift.replacing = true;
    plan.shift.regionStart = ranges->first().first;
    plan.shift.regionEnd = ranges->last().second;
    plan.shift.dataDelta = dataSize - (plan.shift.regionEnd - plan.shift.regionStart);
    plan.holding = holder(s.top, plan.shift.regionStart, plan.shift.regionEnd);
    if (!plan.holding || plan.holding->type != "mdat" || !sizeFieldHolds(*plan.holding, plan.holding->size + plan.shift.dataDelta))
        return std::nullopt;
    return plan;
}

// A number after every item number in use; none when they have run out.
std::optional<quint32> nextItemId(const Structure &s)
{
    quint32 last = 0;
    for (const Info &i : s.infos)
        last = std::max(last, i.id);
    for (const Location &l : s.iloc.items)
        last = std::max(last, l.id);
    if (last == 0xFFFFFFFF)
        return std::nullopt;
    return last + 1;
}

// A new item describes the primary image, so there must be one.
std::optional<Plan> additionPlan(QByteArrayView file, const Structure &s, Kind kind)
{
    // A last box running to the end of the file would swallow the new "mdat".
    if (!s.primary || s.top.last().toEnd)
        return std::nullopt;
    const auto id = nextItemId(s);
    if (!id)
        return std::nullopt;
    Plan plan;
    plan.target = *id;
    plan.iinf = grownIinf(file, *IsoBoxes::find(s.children, "iinf"), *id, kind);
    plan.iref = grownIref(file, IsoBoxes::find(s.children, "iref"), *id, *s.primary);
    if (!plan.iinf || !plan.iref)
        return std::nullopt;
    return plan;
}

std::optional<Plan> planFor(QByteArrayView file, const Structure &s, Kind kind, qint64 dataSize)
{
    const Info *info = firstOf(s, kind);
    return info ? replacementPlan(file, s, info->id, dataSize) : additionPlan(file, s, kind);
}

// ---- relocate -----------------------------------------------------------------------------

// The shape of the final table before any offset is known: fields that can hold an offset
// and a length, and the target's entry, so that the sizes worked out from it hold.
Iloc layoutFor(Iloc iloc, quint32 target, qint64 dataSize)
{
    if (iloc.offsetSize == 0 && iloc.baseSize == 0)
        iloc.offsetSize = 4;
    if (iloc.lengthSize == 0)
        iloc.lengthSize = 4;
    place(iloc, target, 0, dataSize);
    return iloc;
}

// Where the target's data starts in the edited file.
qint64 dataStart(const Shift &shift, qint64 fileSize, qint64 dataSize)
{
    return shift.replacing ? *shift(shift.regionStart, shift.regionStart)
                           : fileSize + shift.metaDelta + IsoBoxes::header("mdat", dataSize).size();
}

QByteArray metaFor(QByteArrayView file, const Structure &s, const Plan &plan, const Iloc &iloc)
{
    QMap<QByteArray, QByteArray> replaced{{"iloc", encodeIloc(iloc)}};
    for (const auto &[type, box] : {std::pair{"iinf", plan.iinf}, std::pair{"iref", plan.iref}, std::pair{"iprp", plan.iprp}})
        if (box)
            replaced.insert(type, *box);
    return metaWith(file, s, replaced);
}

// The rebuilt meta box, its item locations moved past the size changes and the target's
// pointing at the new data; absent when a location can't be moved or written.
std::optional<QByteArray> relocatedMeta(QByteArrayView file, const Structure &s, const Plan &plan, qint64 dataSize)
{
    Shift shift = plan.shift;
    shift.metaStart = s.meta.offset;
    shift.metaEnd = s.meta.end();
    Iloc layout = plan.target ? layoutFor(s.iloc, *plan.target, dataSize) : s.iloc;
    for (int attempt = 0;; ++attempt) {
        // The meta box's new size moves what follows it, and the offsets written into it
        // may need wider fields, which change its size again: settle both.
        const qint64 metaSize = metaFor(file, s, plan, layout).size();
        shift.metaDelta = metaSize - s.meta.size;
        auto relocated = moved(s.top, layout, file.size(), shift, plan.target);
        if (!relocated)
            return std::nullopt;
        if (plan.target)
            place(*relocated, *plan.target, dataStart(shift, file.size(), dataSize), dataSize);
        if (fits(*relocated)) {
            QByteArray meta = metaFor(file, s, plan, *relocated);
            Q_ASSERT(meta.size() == metaSize);
            return meta;
        }
        if (attempt >= 2 || !widen(layout))
            return std::nullopt;
    }
}

// ---- emit ---------------------------------------------------------------------------------

// Absent when the edits would overlap: the replaced data must lie apart from the boxes
// whose bytes change.
std::optional<ByteEdits> emitted(qint64 fileSize, const Structure &s, const Plan &plan, const QByteArray &meta, const QByteArray &data)
{
    ByteEdits edits(s.meta.offset, s.meta.size, meta);
    const Shift &shift = plan.shift;
    if (!plan.target)
        return edits;
    if (!shift.replacing)
        return edits.insert(fileSize, IsoBoxes::header("mdat", data.size()) + data) ? std::optional(edits) : std::nullopt;
    if (!edits.replace(shift.regionStart, shift.regionEnd - shift.regionStart, data))
        return std::nullopt;
    const Box &holding = *plan.holding;
    if (holding.toEnd)
        return edits;
    const auto size = quint64(holding.size + shift.dataDelta);
    const bool sized = holding.header == 16 ? edits.replace(holding.offset + 8, 8, bigEndian(size, 8))
                                            : edits.replace(holding.offset, 4, bigEndian(size, 4));
    return sized ? std::optional(edits) : std::nullopt;
}

} // namespace

} // namespace HeifItems::Internal

namespace HeifItems {

std::optional<ByteEdits> withData(QByteArrayView file, Kind kind, const QByteArray &data)
{
    using namespace Internal;
    const auto s = parse(file);
    if (!s || data.isEmpty() || IsoBoxes::find(s->top, "moov"))
        return std::nullopt;
    const auto plan = planFor(file, *s, kind, data.size());
    const auto meta = plan ? relocatedMeta(file, *s, *plan, data.size()) : std::nullopt;
    if (!meta)
        return std::nullopt;
    return emitted(file.size(), *s, *plan, *meta, data);
}

std::optional<ByteEdits> withOrientation(QByteArrayView file, Orientation orientation)
{
    using namespace Internal;
    const auto s = parse(file);
    if (!s || !s->primary || IsoBoxes::find(s->top, "moov"))
        return std::nullopt;
    const auto properties = parseProperties(file, *s);
    Plan plan;
    plan.iprp = properties ? turnedIprp(file, *properties, shownItems(file, *s), orientation) : std::nullopt;
    const auto meta = plan.iprp ? relocatedMeta(file, *s, plan, 0) : std::nullopt;
    if (!meta)
        return std::nullopt;
    return emitted(file.size(), *s, plan, *meta, {});
}

} // namespace HeifItems
