// Checking an edited HEIF file against its original before it replaces it: every item
// but the written ones keeps its data, and every box but the edited ones its bytes.
#include "KorveloCore/Metadata/Embedded/HeifItems_Internal.h"

namespace HeifItems::Internal {

namespace {

// The written items of the changed kinds: an item that was there keeps its number, and
// the only new items are theirs. None when that is not so.
std::optional<QList<quint32>> writtenItems(const Structure &before, const Structure &after, const QList<Kind> &changed)
{
    QList<quint32> targets;
    qsizetype added = 0;
    for (const Kind kind : changed) {
        const Info *target = firstOf(before, kind);
        const Info *written = firstOf(after, kind);
        if (!written || (target && target->id != written->id))
            return std::nullopt;
        targets.append(written->id);
        added += target ? 0 : 1;
    }
    if (after.infos.size() != before.infos.size() + added)
        return std::nullopt;
    return targets;
}

// Whether every item but the written ones kept its kind and its data.
bool sameItems(QByteArrayView original, const Structure &before, QByteArrayView edited, const Structure &after,
               const QList<quint32> &written)
{
    for (const Info &info : before.infos) {
        if (written.contains(info.id))
            continue;
        const auto it = std::find_if(after.infos.begin(), after.infos.end(), [&](const Info &i) { return i.id == info.id; });
        const Location *was = locationOf(before, info.id);
        const Location *is = locationOf(after, info.id);
        if (it == after.infos.end() || it->type != info.type || it->contentType != info.contentType || !was != !is)
            return false;
        if (was && itemBytes(original, before, *was) != itemBytes(edited, after, *is))
            return false;
    }
    return true;
}

// The bytes of each box whose type is not left out.
QList<QByteArrayView> kept(QByteArrayView file, const QList<Box> &boxes, const QList<QByteArray> &leftOut)
{
    QList<QByteArrayView> kept;
    for (const Box &box : boxes)
        if (!leftOut.contains(box.type))
            kept.append(file.sliced(box.offset, box.size));
    return kept;
}

// Every item keeps its properties but the transforms.
bool samePropertiesBesidesTransforms(QByteArrayView original, const Structure &before, QByteArrayView edited, const Structure &after)
{
    const auto was = parseProperties(original, before);
    const auto is = parseProperties(edited, after);
    if (!was || !is || was->items.size() != is->items.size())
        return false;
    return std::all_of(was->items.begin(), was->items.end(), [&](const ItemProperties &item) {
        return propertiesBesidesTransforms(original, *was, item.id) == propertiesBesidesTransforms(edited, *is, item.id);
    });
}

// Properties (unless turned), groups, the primary item and the item data box stay as they
// were; the references only gain the new item's.
bool sameBoxes(QByteArrayView original, const Structure &before, QByteArrayView edited, const Structure &after, bool turned)
{
    if (turned && !samePropertiesBesidesTransforms(original, before, edited, after))
        return false;
    QList<QByteArray> rewritten{"iloc", "iinf", "iref"};
    if (turned)
        rewritten.append("iprp");
    if (kept(original, before.children, rewritten) != kept(edited, after.children, rewritten))
        return false;
    const Box *refBefore = IsoBoxes::find(before.children, "iref");
    const Box *refAfter = IsoBoxes::find(after.children, "iref");
    if (refBefore
        && (!refAfter
            || !edited.sliced(refAfter->payload(), refAfter->payloadSize()).startsWith(original.sliced(refBefore->payload(), refBefore->payloadSize()))))
        return false;
    const QList<QByteArray> resized{"meta", "mdat"};
    return kept(original, before.top, resized) == kept(edited, after.top, resized);
}

} // namespace

} // namespace HeifItems::Internal

namespace HeifItems {

bool sameContent(QByteArrayView original, QByteArrayView edited, const QList<Kind> &changed, bool turned)
{
    using namespace Internal;
    const auto before = parse(original);
    const auto after = parse(edited);
    if (!before || !after || before->primary != after->primary)
        return false;
    const auto written = writtenItems(*before, *after, changed);
    return written && sameItems(original, *before, edited, *after, *written) && sameBoxes(original, *before, edited, *after, turned);
}

} // namespace HeifItems
