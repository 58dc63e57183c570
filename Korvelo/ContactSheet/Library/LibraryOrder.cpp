// The one place that recomputes members(). Every change of filter, sort, direction,
// stacking, custom sort, arrangement, metadata or facts ends here. Names are ranked once
// per Library and every other key is a number, so a sort never collates text inside its
// comparator.
#include "Korvelo/ContactSheet/Library/LibraryOrder.h"

#include "Korvelo/ContactSheet/Library/Arrangements.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Platform/Defaults.h"
#include "Platform/TextOrder.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <initializer_list>
#include <numeric>

namespace {

// Seconds since 1970 of the first date that exists, as a sort number; 0 when none does.
double firstSeconds(std::initializer_list<std::optional<QDateTime>> dates)
{
    for (const std::optional<QDateTime> &date : dates) {
        if (date)
            return double(date->toMSecsSinceEpoch()) / 1000.0;
    }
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
    std::stable_sort(order.begin(), order.end(), before);
    return order;
}

QList<QList<int>> permuted(QList<QList<int>> &groups, const std::vector<int> &order)
{
    QList<QList<int>> sorted;
    sorted.reserve(groups.size());
    for (int position : order)
        sorted.append(std::move(groups[position]));
    return sorted;
}

SortMethod defaultSort()
{
    const std::optional<QString> stored = Defaults::standard().stringValue(QStringLiteral("defaultSort"));
    return stored ? SortMethods::fromString(*stored).value_or(SortMethod::captureTime) : SortMethod::captureTime;
}

} // namespace

LibraryOrder::LibraryOrder(const Library &sheet)
    : m_sheet(sheet)
    , m_sort(defaultSort())
{
}

QList<int> LibraryOrder::visible() const
{
    QList<int> shown;
    shown.reserve(m_members.size());
    for (const QList<int> &group : m_members)
        shown.append(group.first());
    return shown;
}

void LibraryOrder::setFilter(const SheetFilter &filter)
{
    m_filter = filter;
    if (!filter.narrows())
        setStackWhileFiltering(false);
    refresh();
}

void LibraryOrder::setStackWhileFiltering(bool on)
{
    if (on == m_stackWhileFiltering)
        return;
    m_stackWhileFiltering = on;
    refresh();
}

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
    if (m_sort == SortMethod::custom)
        refresh();
}

void LibraryOrder::setContextFor(ContextFor contextFor)
{
    m_contextFor = std::move(contextFor);
}

void LibraryOrder::reshuffle()
{
    m_shuffle.clear();
    QRandomGenerator *random = QRandomGenerator::global();
    for (const Photo &photo : m_sheet.photos())
        m_shuffle.insert(photo.url(), random->generateDouble());
}

QList<QList<int>> LibraryOrder::sourceGroups() const
{
    if (m_sheet.isStacked() && m_sheet.stacksReady() && (!m_filter.narrows() || m_stackWhileFiltering))
        return m_sheet.stacks();
    const qsizetype count = m_sheet.photos().size();
    QList<QList<int>> singles;
    singles.reserve(count);
    for (int index = 0; index < int(count); ++index)
        singles.append(QList<int>{index});
    return singles;
}

void LibraryOrder::refresh()
{
    const QList<Photo> &photos = m_sheet.photos();
    const QList<std::optional<PhotoInfo>> &infos = m_sheet.infos();
    QList<QList<int>> groups = sourceGroups();
    QList<QList<int>> shown;
    shown.reserve(groups.size());
    for (QList<int> &group : groups) {
        group.removeIf([&](int index) { return !m_filter.shows(index, photos.at(index), infos.at(index)); });
        if (!group.isEmpty())
            shown.append(std::move(group));
    }
    m_members = std::move(shown);
    if (!sortByCustom())
        sortByKeys();
}

const std::vector<int> &LibraryOrder::nameRanks()
{
    const QList<Photo> &photos = m_sheet.photos();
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
        if (at > 0 && keys[order[at - 1]].compare(keys[order[at]]) != 0)
            ++rank;
        m_nameRanks[size_t(order[at])] = rank;
    }
    return m_nameRanks;
}

const QStringList &LibraryOrder::arrangementPaths()
{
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
    const CustomSort &sort = *found;
    std::vector<CustomSort::Key> primaries;
    std::vector<CustomSort::Key> secondaries;
    primaries.reserve(size_t(m_members.size()));
    secondaries.reserve(size_t(m_members.size()));
    for (const QList<int> &group : std::as_const(m_members)) {
        const Variables::Context context = m_contextFor(group.first());
        primaries.emplace_back(Variables::evaluate(sort.primary, context));
        secondaries.emplace_back(sort.secondary.isEmpty() ? QString() : Variables::evaluate(sort.secondary, context));
    }
    const std::vector<int> &ranks = nameRanks();
    auto compare = [&](int a, int b) {
        if (const int primary = primaries[a].compare(primaries[b]))
            return primary;
        if (const int secondary = secondaries[a].compare(secondaries[b]))
            return sort.reverseSecondary ? -secondary : secondary;
        return ranks[size_t(m_members[a].first())] - ranks[size_t(m_members[b].first())];
    };
    const std::vector<int> order = stableOrder(m_members.size(), [&](int a, int b) {
        return m_reverse ? compare(a, b) > 0 : compare(a, b) < 0;
    });
    m_members = permuted(m_members, order);
    return true;
}

void LibraryOrder::sortByKeys()
{
    QHash<QString, int> arranged;
    if (m_sort == SortMethod::arrangement) {
        const QStringList &paths = arrangementPaths();
        arranged.reserve(paths.size());
        for (int position = 0; position < int(paths.size()); ++position)
            arranged.insert(paths[position], position); // keeps the first occurrence
    }
    const QList<Photo> &photos = m_sheet.photos();
    const QList<std::optional<PhotoInfo>> &infos = m_sheet.infos();
    if (m_sort == SortMethod::random && m_shuffle.size() != photos.size())
        reshuffle();

    std::vector<double> numbers;
    numbers.reserve(size_t(m_members.size()));
    QRandomGenerator *random = QRandomGenerator::global();
    for (const QList<int> &group : std::as_const(m_members)) {
        const int index = group.first();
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
            break;
        case SortMethod::colorClass:
            number = photo.colorClass() == 0 ? 9 : double(photo.colorClass());
            break;
        case SortMethod::rating:
            number = -double(photo.rating());
            break;
        case SortMethod::faceSize:
            number = -m_sheet.faceSizes().value(QDir::cleanPath(photo.url()), 0);
            break;
        case SortMethod::arrangement:
            if (const auto position = arranged.constFind(photo.url()); position != arranged.constEnd())
                number = *position;
            else // after the arranged photos, in time order
                number = 1e12 + firstSeconds({preciseCaptureOf(info), photo.fileDate()});
            break;
        case SortMethod::random:
            number = m_shuffle.contains(photo.url()) ? m_shuffle.value(photo.url()) : random->generateDouble();
            break;
        case SortMethod::custom: // a custom sort that can't be used falls back to capture order
            number = firstSeconds({preciseCaptureOf(info), photo.fileDate()});
            break;
        }
        numbers.push_back(number);
    }

    const std::vector<int> &ranks = nameRanks();
    auto before = [&](int a, int b) {
        if (numbers[a] != numbers[b])
            return numbers[a] < numbers[b];
        return ranks[size_t(m_members[a].first())] < ranks[size_t(m_members[b].first())];
    };
    const std::vector<int> order = stableOrder(m_members.size(), [&](int a, int b) {
        return m_reverse ? before(b, a) : before(a, b);
    });
    m_members = permuted(m_members, order);
}
