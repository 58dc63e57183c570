#pragma once

#include <QList>
#include <QStringList>

// The order in which the file manager shows names: letter case aside, runs of digits
// compared by their value (IMG_2 before IMG_10), by the user's language. Items that
// compare equal keep their order.
namespace FinderOrder {

// The positions of `texts` in that order.
QList<qsizetype> permutation(const QStringList &texts);

template<typename T, typename Text>
void sort(QList<T> &items, Text textOf)
{
    QStringList texts;
    texts.reserve(items.size());
    for (const T &item : items)
        texts.append(textOf(item));
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : permutation(texts))
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

} // namespace FinderOrder
