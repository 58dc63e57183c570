#pragma once

#include "Platform/Text/TextOrder.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <limits>

// The orders a folder list can show its subfolders in. Stored by its text form.
enum class FolderSort { nameUp, nameDown, newest, oldest };

namespace FolderSorts {

// Every sort, in the order the sort menu lists them.
QList<FolderSort> all();
QString toString(FolderSort sort);
// nameUp for a text that names no sort, since a stored value may be stale or foreign.
FolderSort fromString(const QString &text);
QString menuTitle(FolderSort sort);
QString buttonTitle(FolderSort sort);

// A folder's modification time as a sort key: an unreadable (invalid) time counts as the
// distant past, so it comes last under newest and first under oldest.
inline qint64 dateKey(const QDateTime &modified)
{
    return modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Sorts `items` in `sort`: names as a file manager orders them (Day 2 before Day 10), or
// by `dateKeyOf(item)` with equal dates A to Z. The dates are asked only by the date sorts.
template<typename Items, typename NameOf, typename DateKeyOf>
void sortBy(Items &items, FolderSort sort, NameOf nameOf, DateKeyOf dateKeyOf)
{
    TextOrder::sortBy(items, nameOf);
    if (sort == FolderSort::nameDown)
        std::reverse(items.begin(), items.end());
    if (sort != FolderSort::newest && sort != FolderSort::oldest)
        return;
    QList<std::pair<qint64, qsizetype>> keyed;
    for (qsizetype at = 0; at < qsizetype(items.size()); ++at)
        keyed.append({dateKeyOf(items[at]), at});
    // Stable over the name order, so equal dates stay A to Z.
    std::stable_sort(keyed.begin(), keyed.end(), [sort](const auto &a, const auto &b) {
        return sort == FolderSort::newest ? a.first > b.first : a.first < b.first;
    });
    Items sorted;
    for (const auto &[key, at] : keyed)
        sorted.push_back(std::move(items[at]));
    items = std::move(sorted);
}

} // namespace FolderSorts
