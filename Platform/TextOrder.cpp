#include "Platform/TextOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

namespace TextOrder {

namespace {

QCollator makeCollator()
{
    QLocale locale;
    // Qt's collator compares plain code units in the C locale and ignores numeric mode
    // there, which would put "IMG_10" before "IMG_2".
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

// QCollator prepares itself lazily on first use, so one instance must not be shared by
// threads.
const QCollator &collator()
{
    thread_local const QCollator instance = makeCollator();
    return instance;
}

} // namespace

int compare(const QString &a, const QString &b)
{
    const int order = collator().compare(a, b);
    return order != 0 ? order : a.compare(b);
}

Key::Key(const QString &text)
    : m_collation(collator().sortKey(text))
    , m_text(text)
{
}

int Key::compare(const Key &other) const
{
    const int order = collate(other);
    return order != 0 ? order : m_text.compare(other.m_text);
}

int Key::collate(const Key &other) const
{
    return m_collation.compare(other.m_collation);
}

QList<qsizetype> permutation(const QStringList &names)
{
    // Keys turn n log n collations into n, which matters for folders of thousands of photos.
    std::vector<Key> keys;
    keys.reserve(size_t(names.size()));
    for (const QString &name : names)
        keys.emplace_back(name);
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return order;
}

void sort(QStringList &names)
{
    sortBy(names, [](const QString &name) { return name; });
}

void stableSort(QStringList &names)
{
    std::vector<std::pair<Key, QString>> keyed;
    keyed.reserve(size_t(names.size()));
    for (QString &name : names)
        keyed.emplace_back(Key(name), std::move(name));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first.collate(b.first) < 0; });
    for (qsizetype index = 0; index < names.size(); ++index)
        names[index] = std::move(keyed[size_t(index)].second);
}

} // namespace TextOrder
