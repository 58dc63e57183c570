#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <vector>

// The order in which a file manager lists names: case-insensitive, runs of digits
// compared by their value ("IMG_2.jpg" before "IMG_10.jpg", "Day 2" before "Day 10"),
// letters by the user's language. Names that differ only in case still have a fixed
// order, so sorting is deterministic.
//
// Thread safety: every function may be called from any thread (each thread keeps its own
// collator). The user's language is read once per thread; the C locale, which has no
// collation rules of its own, orders as US English does.
namespace TextOrder {

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compare(const QString &a, const QString &b);

inline bool less(const QString &a, const QString &b)
{
    return compare(a, b) < 0;
}

// A name prepared once for many comparisons: comparing keys orders as compare() does,
// at a fraction of the cost.
class Key
{
public:
    explicit Key(const QString &text);
    int compare(const Key &other) const;
    bool operator<(const Key &other) const { return compare(other) < 0; }

private:
    QCollatorSortKey m_collation;
    QString m_text;
};

// Sorts `names` in place, making each key once.
void sort(QStringList &names);

// Sorts `items` in place by `nameOf(item)`, making each key once. Stable.
template<typename Item, typename NameOf>
void sortBy(std::vector<Item> &items, NameOf nameOf)
{
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (const Item &item : items)
        keys.emplace_back(nameOf(item));
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (size_t index : order)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

} // namespace TextOrder
