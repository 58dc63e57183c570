// Checking an edited HEIF file against its original before it replaces it: every item
// but the written ones keeps its data, and every box but the edited ones its bytes.
#include "KorveloCore/Metadata/Embedded/HeifItems_Internal.h"

namespace HeifItems {

using namespace Internal;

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
        if (!written || (target && target->id != written->id))
            return false;
        targets.append(written->id);
        added += target ? 0 : 1;
    }
    if (after->infos.size() != before->infos.size() + added)
        return false;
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
    if (refBefore
        && (!refAfter
            || !edited.sliced(refAfter->payload(), refAfter->payloadSize()).startsWith(original.sliced(refBefore->payload(), refBefore->payloadSize()))))
        return false;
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
