#include "KorveloCore/Support/FinderOrder.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace FinderOrder {

QList<qsizetype> permutation(const QStringList &texts)
{
    // A collator per call: QCollator may not be shared between threads. Sort keys turn
    // n log n collations into n, which matters for folders of thousands of photos.
    // The C locale would make Qt compare code points and ignore the numeric mode; the file
    // manager sorts numbers by value whatever the language, so use the common order then.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator{locale};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        keys.push_back(collator.sortKey(text));

    QList<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    return order;
}

} // namespace FinderOrder
