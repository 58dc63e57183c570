#include "Korvelo/ProjectSheet/DeliveryTree.h"

#include "KorveloCore/Support/UnicodeText.h"

#include <algorithm>
#include <limits>

namespace {

DeliveryTree::Item emptyItem()
{
    return {QUuid::createUuid(), QString()};
}

qsizetype positionOf(const QList<DeliveryTree::Item> &items, QUuid id)
{
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const auto &item) { return item.id == id; });
    return found == items.cend() ? -1 : found - items.cbegin();
}

} // namespace

DeliveryTree::Group *DeliveryTree::groupById(QUuid id)
{
    const auto found = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group &group) { return group.id == id; });
    return found == m_groups.end() ? nullptr : &*found;
}

void DeliveryTree::add(std::optional<QUuid> group)
{
    const Item item = emptyItem();
    Group *target = group ? groupById(*group) : nullptr;
    if (!target) {
        const auto eventSet = std::find_if(m_groups.begin(), m_groups.end(), [](const Group &g) { return !g.day; });
        target = eventSet == m_groups.end() ? &*m_groups.insert(0, Group{QUuid::createUuid(), std::nullopt, {}})
                                            : &*eventSet;
    }
    target->items.append(item);
    m_focus = item.id;
    reshaped();
}

void DeliveryTree::insertAfter(QUuid item, QUuid group)
{
    Group *target = groupById(group);
    const qsizetype position = target ? positionOf(target->items, item) : -1;
    if (position < 0 || UnicodeText::trimSpaces(target->items.at(position).name).isEmpty())
        return;
    const Item added = emptyItem();
    target->items.insert(position + 1, added);
    m_focus = added.id;
    reshaped();
}

void DeliveryTree::remove(QUuid item, QUuid group)
{
    Group *target = groupById(group);
    if (!target)
        return;
    target->items.removeIf([&](const Item &each) { return each.id == item; });
    if (!target->day && target->items.isEmpty())
        m_groups.removeIf([&](const Group &each) { return each.id == group; });
    reshaped();
}

void DeliveryTree::move(QUuid item, QUuid group, int step)
{
    Group *target = groupById(group);
    const qsizetype position = target ? positionOf(target->items, item) : -1;
    if (position < 0)
        return;
    const qsizetype destination = position + step;
    if (destination < 0 || destination >= target->items.size())
        return;
    target->items.swapItemsAt(position, destination);
    reshaped();
}

void DeliveryTree::addDay()
{
    qint64 highest = 0;
    for (const Group &group : std::as_const(m_groups)) {
        if (group.day)
            highest = std::max(highest, *group.day);
    }
    const Item item = emptyItem();
    // A day numbered at the very top of the range can't have a successor: it is repeated.
    const qint64 next = highest < std::numeric_limits<qint64>::max() ? highest + 1 : highest;
    m_groups.append({QUuid::createUuid(), next, {item}});
    m_focus = item.id;
    reshaped();
}

void DeliveryTree::removeDay(QUuid group)
{
    m_groups.removeIf([&](const Group &each) { return each.id == group; });
    reshaped();
}
