// The one place that recomputes groups(). Every change of filter, sort, direction,
// stacking, custom sort, arrangement, metadata or facts ends here. Names are ranked once
// per Library and every other key is a number, so a sort never collates text inside its
// comparator.
#include "Korvelo/ContactSheet/Library/LibraryOrder.h"

#include "Korvelo/ContactSheet/Library/Arrangements.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Text/TextOrder.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <numeric>

namespace {

// Seconds since 1970 of the first date that exists, as a sort number; 0 when none does.
double firstSeconds(std::initializer_list<std::optional<QDateTime>> dates)
{
    // The dates are tried in the order given, so callers list the most trusted one first.
    for (const std::optional<QDateTime> &date : dates) {
        if (date)
            return double(date->toMSecsSinceEpoch()) / 1000.0;
    }
    // Zero stands for the start of 1970, so an undated photo sorts before photos dated after that
    // and behind earlier ones, whose seconds are negative.
    return 0;
}

std::optional<QDateTime> preciseCaptureOf(const std::optional<PhotoInfo> &info)
{
    return info ? info->preciseCapture() : std::nullopt;
}

std::optional<QDateTime> modifiedOf(const std::optional<PhotoInfo> &info)
{
    return info ? info->modified : std::nullopt;
}

// Ascending positions of `count` items ordered by `before`, a stable sort.
template<typename Before>
std::vector<int> stableOrder(qsizetype count, Before before)
{
    std::vector<int> order(size_t(count), 0);
    std::iota(order.begin(), order.end(), 0);
    // The result lists old positions in their new order: keys 5, 3, 5 give 1, 0, 2, with the two
    // fives left as they stood. `before` must be false for equal items.
    std::stable_sort(order.begin(), order.end(), before);
    return order;
}

// A group's place in the general order: its key, and where it stood before the sort.
struct Ranked
{
    double number;
    int nameRank;
    int position;
};

// Read once, when an order is made, so a later change of the stored default reaches new sheets
// only. A missing or unknown name gives capture time.
SortMethod defaultSort()
{
    const std::optional<QString> stored = Defaults::standard().stringValue(QStringLiteral("defaultSort"));
    return stored ? SortMethods::fromString(*stored).value_or(SortMethod::captureTime) : SortMethod::captureTime;
}

} // namespace

// Keeps the reference without reading the sheet; the photos are first looked at by refresh().
LibraryOrder::LibraryOrder(const Library &sheet)
    : m_sheet(sheet)
    , m_sort(defaultSort())
{
}

QList<int> LibraryOrder::visible() const
{
    QList<int> shown;
    shown.reserve(m_groups.size());
    for (qsizetype group = 0; group < m_groups.size(); ++group)
        shown.append(m_groups.first(group));
    return shown;
}

void LibraryOrder::setFilter(const SheetFilter &filter)
{
    // The new filter is stored first because ending stacking may itself refresh, and that pass
    // must already see it.
    m_filter = filter;
    if (!filter.narrows())
        setStackWhileFiltering(false);
    refresh();
}

void LibraryOrder::setStackWhileFiltering(bool on)
{
    // Returning here keeps groups() and the revision, so indexes built on them stay valid.
    if (on == m_stackWhileFiltering)
        return;
    m_stackWhileFiltering = on;
    refresh();
}

// Refreshes even when the sort is unchanged: after reshuffle(), setting the random sort again is
// what brings the new draw into view.
void LibraryOrder::setSort(SortMethod sort)
{
    m_sort = sort;
    refresh();
}

void LibraryOrder::setReversed(bool reverse)
{
    m_reverse = reverse;
    refresh();
}

void LibraryOrder::setCustomName(std::optional<QString> name)
{
    m_customName = std::move(name);
    // Under another sort the name is only remembered, and a later setSort() to custom picks it up.
    if (m_sort == SortMethod::custom)
        refresh();
}

// Does not refresh, so a sheet already in a custom sort keeps its groups until the next refresh().
void LibraryOrder::setContextFor(ContextFor contextFor)
{
    m_contextFor = std::move(contextFor);
}

void LibraryOrder::reshuffle()
{
    m_shuffle.resize(size_t(m_sheet.photos().size()));
    // A generator of its own, seeded once: the global one takes a lock on every draw.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (double &key : m_shuffle)
        key = random.generateDouble();
}

void LibraryOrder::keepShuffle(const LibraryOrder &earlier, const QHash<int, int> &newIndexOf)
{
    if (earlier.m_shuffle.empty())
        return;
    // The fresh draw sizes the keys for this sheet and covers the newcomers; kept photos then
    // overwrite theirs. With `newIndexOf` mapping 4 to 0 and 7 to 1, photos 0 and 1 take the old
    // keys 4 and 7. Old and new indices must lie within their sheets' photo lists.
    reshuffle();
    for (auto kept = newIndexOf.cbegin(); kept != newIndexOf.cend(); ++kept)
        m_shuffle[size_t(kept.value())] = earlier.m_shuffle[size_t(kept.key())];
}

PhotoGroups LibraryOrder::filtered() const
{
    const QList<Photo> &photos = m_sheet.photos();
    const QList<std::optional<PhotoInfo>> &infos = m_sheet.infos();
    PhotoGroups shown;
    shown.reserve(photos.size(), photos.size());
    auto keep = [&](int index) {
        if (m_filter.shows(index, photos.at(index), infos.at(index)))
            shown.add(index);
    };
    // Until the stacks are ready, or while a narrowing filter is on without stacking, each shown
    // photo is a group of its own.
    if (m_sheet.isStacked() && m_sheet.stacksReady() && (!m_filter.narrows() || m_stackWhileFiltering)) {
        for (const QList<int> &stack : m_sheet.stacks()) {
            // Photos the filter hides drop out of their stack and the next one kept leads it:
            // stack 3, 4, 5 with 3 hidden gives 4, 5, and the grid shows 4. A stack hidden whole
            // must leave no group, since the sorts read first() of each.
            for (const int index : stack)
                keep(index);
            shown.close();
        }
    } else {
        for (int index = 0; index < int(photos.size()); ++index) {
            keep(index);
            shown.close();
        }
    }
    return shown;
}

void LibraryOrder::refresh()
{
    // Shared by every sheet, so a sheet made in place of another never repeats its number.
    static std::atomic<quint64> lastRevision = 0;
    m_groups = filtered();
    // sortByCustom() returns false before touching the groups, so sortByKeys() then starts from
    // the filtered order.
    if (!sortByCustom())
        sortByKeys();
    m_revision = ++lastRevision;
}

const std::vector<int> &LibraryOrder::nameRanks()
{
    const QList<Photo> &photos = m_sheet.photos();
    // The ranks cover the whole photo list, hidden photos included, so a change of filter or sort
    // reuses them.
    if (m_nameRanks.size() == size_t(photos.size()))
        return m_nameRanks;
    std::vector<TextOrder::Key> keys;
    keys.reserve(size_t(photos.size()));
    for (const Photo &photo : photos)
        keys.emplace_back(photo.name());
    const std::vector<int> order = stableOrder(photos.size(), [&](int a, int b) { return keys[a] < keys[b]; });
    // Names the file manager's order holds equal share a rank, so the sort that uses the
    // ranks keeps their photos in their earlier order.
    m_nameRanks.assign(order.size(), 0);
    int rank = 0;
    for (size_t at = 0; at < order.size(); ++at) {
        // Equal names are neighbours after sorting, so one look back is enough. Names b, a, a sort
        // as positions 1, 2, 0 and get the ranks 1, 0, 0.
        if (at > 0 && keys[order[at - 1]].compare(keys[order[at]]) != 0)
            ++rank;
        m_nameRanks[size_t(order[at])] = rank;
    }
    return m_nameRanks;
}

const QStringList &LibraryOrder::arrangementPaths()
{
    // An empty arrangement counts as read too, so the file is not read again for it.
    if (!m_arrangementPaths)
        m_arrangementPaths = Arrangements::read(m_sheet.key());
    return *m_arrangementPaths;
}

bool LibraryOrder::sortByCustom()
{
    if (m_sort != SortMethod::custom || !m_customName || !m_contextFor)
        return false;
    const QList<CustomSort> sorts = CustomSort::all();
    const auto found = std::find_if(sorts.begin(), sorts.end(), [&](const CustomSort &sort) { return sort.name == *m_customName; });
    if (found == sorts.end())
        return false;
    // Refers into `sorts`, which must therefore live until the sort is done.
    const CustomSort &sort = *found;
    std::vector<CustomSort::Key> primaries;
    std::vector<CustomSort::Key> secondaries;
    primaries.reserve(size_t(m_groups.size()));
    secondaries.reserve(size_t(m_groups.size()));
    // Both templates are evaluated once per group, for its first photo; in the comparator they
    // would be evaluated again at each comparison.
    for (qsizetype group = 0; group < m_groups.size(); ++group) {
        const Variables::Context context = m_contextFor(m_groups.first(group));
        primaries.emplace_back(Variables::evaluate(sort.primary, context));
        secondaries.emplace_back(sort.secondary.isEmpty() ? QString() : Variables::evaluate(sort.secondary, context));
    }
    const std::vector<int> &ranks = nameRanks();
    auto compare = [&](int a, int b) {
        if (const int primary = primaries[a].compare(primaries[b]))
            return primary;
        // reverseSecondary turns only this key. When the whole order is reversed as well, the two
        // cancel out and the secondary key ascends.
        if (const int secondary = secondaries[a].compare(secondaries[b]))
            return sort.reverseSecondary ? -secondary : secondary;
        return ranks[size_t(m_groups.first(a))] - ranks[size_t(m_groups.first(b))];
    };
    const std::vector<int> order = stableOrder(m_groups.size(), [&](int a, int b) {
        // Turning the comparison, not the finished list, keeps groups that compare equal in their
        // earlier order in both directions.
        return m_reverse ? compare(a, b) > 0 : compare(a, b) < 0;
    });
    m_groups = m_groups.permuted(order);
    return true;
}

void LibraryOrder::sortByKeys()
{
    QHash<QString, int> arranged;
    if (m_sort == SortMethod::arrangement) {
        const QStringList &paths = arrangementPaths();
        arranged.reserve(paths.size());
        for (int position = int(paths.size()) - 1; position >= 0; --position)
            arranged.insert(paths[position], position); // the first occurrence is inserted last and stays
    }
    const QList<Photo> &photos = m_sheet.photos();
    const QList<std::optional<PhotoInfo>> &infos = m_sheet.infos();
    // Keys already drawn are used again, so changing the filter or the direction doesn't shuffle
    // the sheet anew.
    if (m_sort == SortMethod::random && m_shuffle.size() != size_t(photos.size()))
        reshuffle();

    const std::vector<int> &ranks = nameRanks();
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(m_groups.size()));
    for (int group = 0; group < int(m_groups.size()); ++group) {
        const int index = m_groups.first(group);
        const Photo &photo = photos.at(index);
        const std::optional<PhotoInfo> &info = infos.at(index);
        double number = 0;
        switch (m_sort) {
        case SortMethod::captureTime:
            number = firstSeconds({preciseCaptureOf(info), modifiedOf(info), photo.fileDate()});
            break;
        case SortMethod::modificationTime:
            number = firstSeconds({modifiedOf(info), photo.fileDate()});
            break;
        case SortMethod::filename:
            // The number stays 0 for every group, which leaves the order to the name rank.
            break;
        case SortMethod::colorClass:
            // Class 0 counts as 9 and so comes after classes 1 to 8 instead of before them.
            number = photo.colorClass() == 0 ? 9 : double(photo.colorClass());
            break;
        case SortMethod::rating:
            // Negated so that high ratings come first: 5 gives -5, which sorts before -3.
            number = -double(photo.rating());
            break;
        case SortMethod::faceSize:
            // Larger faces come first; a photo without an entry gets 0 and follows those with a
            // positive size. The lookup needs the cleaned path.
            number = -m_sheet.faceSizes().value(QDir::cleanPath(photo.url()), 0);
            break;
        case SortMethod::arrangement:
            // Positions are small numbers, far below the 1e12 offset. The photo at position 12
            // gets 12, while an unplaced one dated 1,700,000,000 seconds gets 1,001,700,000,000.
            if (const auto position = arranged.constFind(photo.url()); position != arranged.constEnd())
                number = *position;
            else // after the arranged photos, in time order
                number = 1e12 + firstSeconds({preciseCaptureOf(info), photo.fileDate()});
            break;
        case SortMethod::random:
            number = m_shuffle[size_t(index)];
            break;
        case SortMethod::custom: // a custom sort that can't be used falls back to capture order
            number = firstSeconds({preciseCaptureOf(info), photo.fileDate()});
            break;
        }
        ranked.push_back({number, ranks[size_t(index)], group});
    }

    // The keys sit beside the positions, so the comparator reads no other memory.
    auto before = [](const Ranked &a, const Ranked &b) {
        // `position` is left out on purpose: the stable sort already keeps full ties in their
        // filtered order.
        return a.number != b.number ? a.number < b.number : a.nameRank < b.nameRank;
    };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked &a, const Ranked &b) {
        // Swapping the arguments reverses number and name rank together, so reversed sheets also
        // start with what normally comes last, such as color class 0.
        return m_reverse ? before(b, a) : before(a, b);
    });
    std::vector<int> order;
    order.reserve(ranked.size());
    for (const Ranked &entry : ranked)
        order.push_back(entry.position);
    m_groups = m_groups.permuted(order);
}
