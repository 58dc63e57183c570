#include "Platform/Text/TextOrder.h"

#include "Platform/Text/AsciiCollation.h"

#include <QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace TextOrder {

namespace {

struct CollatorCloser
{
    void operator()(UCollator *collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// The user's language as ICU names it. The C locale has no collation rules of its own, and
// comparing plain code units there would put "IMG_10" before "IMG_2".
QByteArray collationLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
}

// Case-blind (secondary strength: accents still count), runs of digits by their value,
// punctuation and spaces counted as characters, text compared in its canonical form. A
// language ICU can't open orders as ICU's root does.
Collator makeCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    Collator collator(ucol_open(collationLocale().constData(), &status));
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator.reset(ucol_open("", &status));
    }
    if (!collator)
        return collator;
    const std::pair<UColAttribute, UColAttributeValue> settings[] = {
        {UCOL_NORMALIZATION_MODE, UCOL_ON},
        {UCOL_STRENGTH, UCOL_SECONDARY},
        {UCOL_NUMERIC_COLLATION, UCOL_ON},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
    };
    for (const auto &[attribute, value] : settings) {
        status = U_ZERO_ERROR;
        ucol_setAttribute(collator.get(), attribute, value, &status);
    }
    return collator;
}

// The collator and the keys for ASCII names its weights allow.
struct ThreadOrder
{
    Collator collator = makeCollator();
    std::optional<AsciiCollation> ascii = AsciiCollation::of(collator.get());
};

// A UCollator must not be used by two threads at once, so each thread keeps its own.
const ThreadOrder &threadOrder()
{
    thread_local const ThreadOrder instance;
    return instance;
}

const UCollator *collator()
{
    return threadOrder().collator.get();
}

const UChar *unitsOf(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

// Appends the sort key of `text`, its zero byte included, to `keys`: keys compare as
// strcmp() does in the collator's order. A first guess of the room suits names; a longer
// key is asked for again.
void appendSortKey(QByteArray &keys, const QString &text)
{
    const qsizetype start = keys.size();
    const UCollator *order = collator();
    if (!order) {
        keys.append('\0');
        return;
    }
    const auto write = [&](qsizetype room) {
        keys.resize(start + room);
        return qsizetype(ucol_getSortKey(order, unitsOf(text), int32_t(text.size()),
                                         reinterpret_cast<uint8_t *>(keys.data() + start), int32_t(room)));
    };
    const qsizetype guess = 16 + text.size() + (text.size() >> 2);
    qsizetype size = write(guess);
    if (size > guess)
        size = write(size);
    keys.resize(start + std::max<qsizetype>(size, 1)); // an internal error writes nothing: an empty key
    keys[keys.size() - 1] = '\0';
}

// The sort keys of `names`, written one after another into `keys`; where each starts. All
// are ASCII keys or none are, as the two kinds don't compare.
std::vector<qsizetype> appendSortKeys(QByteArray &keys, const QStringList &names)
{
    std::vector<qsizetype> starts;
    starts.reserve(size_t(names.size()));
    if (const std::optional<AsciiCollation> &ascii = threadOrder().ascii) {
        const bool allAscii = std::all_of(names.cbegin(), names.cend(), [&](const QString &name) {
            starts.push_back(keys.size());
            return ascii->appendKey(keys, name);
        });
        if (allAscii)
            return starts;
        keys.truncate(0);
        starts.clear();
    }
    for (const QString &name : names) {
        starts.push_back(keys.size());
        appendSortKey(keys, name);
    }
    return starts;
}

int compareKeys(const char *a, const char *b)
{
    return std::strcmp(a, b);
}

// `collated`, the order of `a` and `b` by the collator, or when it finds them equal (names
// that differ only in case) the order of their code units, so that sorting is fixed.
int tieBroken(int collated, const QString &a, const QString &b)
{
    return collated != 0 ? collated : a.compare(b);
}

} // namespace

void loadRules()
{
    (void)collator();
}

int compare(const QString &a, const QString &b)
{
    const UCollator *order = collator();
    const int collated = order ? ucol_strcoll(order, unitsOf(a), int32_t(a.size()), unitsOf(b), int32_t(b.size())) : 0;
    return tieBroken(collated, a, b);
}

Key::Key(const QString &text)
    : m_text(text)
{
    appendSortKey(m_collation, text);
}

int Key::compare(const Key &other) const
{
    return tieBroken(collate(other), m_text, other.m_text);
}

int Key::collate(const Key &other) const
{
    return compareKeys(m_collation.constData(), other.m_collation.constData());
}

QList<qsizetype> permutation(const QStringList &names)
{
    // Keys turn n log n collations into n, which matters for folders of thousands of
    // photos; they are written one after another into one array, which spares an
    // allocation for each.
    QByteArray keys;
    keys.reserve(std::accumulate(names.cbegin(), names.cend(), qsizetype(0),
                                 [](qsizetype sum, const QString &name) { return sum + 16 + name.size() * 2; }));
    const std::vector<qsizetype> starts = appendSortKeys(keys, names);
    const auto less = [&](qsizetype a, qsizetype b) {
        return tieBroken(compareKeys(keys.constData() + starts[size_t(a)], keys.constData() + starts[size_t(b)]), names[a],
                         names[b])
            < 0;
    };
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), less);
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
