#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>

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
    // The order alone, without the fixed order of names that differ only in case: zero
    // for "Wedding" and "wedding".
    int collate(const Key &other) const;
    bool operator<(const Key &other) const { return compare(other) < 0; }

private:
    QByteArray m_collation; // ICU's sort key, ending in its zero byte
    QString m_text;
};

// The positions of `names` in this order: the position of the first name to show first.
// Equal names keep their order.
QList<qsizetype> permutation(const QStringList &names);

// Sorts `items` (a QList or a std::vector) in place by `nameOf(item)`, making each key
// once. Stable.
template<typename Items, typename NameOf>
void sortBy(Items &items, NameOf nameOf)
{
    QStringList names;
    names.reserve(qsizetype(items.size()));
    for (const auto &item : items)
        names.append(nameOf(item));
    Items sorted;
    sorted.reserve(items.size());
    for (qsizetype index : permutation(names))
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

// Sorts `names` in place, making each key once.
void sort(QStringList &names);

// Sorts `names` in place, names that differ only in case keeping their order: lists the
// user builds up, where an entry added later goes after its equals.
void stableSort(QStringList &names);

// Makes the calling thread's collator. ICU keeps the language's rules it reads for every
// thread, so a thread that warms up spares the first sort on another the reading (about
// 1.5 ms).
void loadRules();

} // namespace TextOrder
