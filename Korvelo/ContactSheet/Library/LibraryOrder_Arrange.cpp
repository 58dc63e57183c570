// The sheet's manual order: kept in memory as photo paths, read from the sheet's file the
// first time it is needed and saved on every change.
#include "Korvelo/ContactSheet/Library/LibraryOrder.h"

#include "Korvelo/ContactSheet/Library/Arrangements.h"
#include "Korvelo/ContactSheet/Library/Library.h"

#include <algorithm>
#include <limits>
#include <utility>

void LibraryOrder::setArrangement(const QStringList &paths)
{
    m_arrangementPaths = paths;
    Arrangements::save(m_sheet.key(), paths);
    if (m_sort == SortMethod::arrangement)
        refresh();
}

void LibraryOrder::arrange(const QStringList &paths, int position)
{
    // Every photo of the sheet gets a place: the arrangement first, then the rest in the
    // order the sheet shows them.
    QStringList order = arrangementPaths();
    QSet<QString> placed(order.begin(), order.end());
    for (const QString &path : currentOrder()) {
        if (!placed.contains(path)) {
            placed.insert(path);
            order.append(path);
        }
    }

    std::optional<QString> target;
    if (position >= 0 && position < int(m_groups.size()))
        target = m_sheet.photos().at(m_groups.first(position)).url();

    // The moved photos go where the target stands once they are taken out; a target
    // that is itself moved keeps its place, so dropping photos onto themselves changes
    // nothing.
    const QSet<QString> moving(paths.begin(), paths.end());
    const qsizetype targetAt = target ? order.indexOf(*target) : -1;
    QStringList arranged;
    arranged.reserve(order.size());
    qsizetype insertion = -1;
    for (qsizetype at = 0; at < order.size(); ++at) {
        if (at == targetAt)
            insertion = arranged.size();
        if (!moving.contains(order[at]))
            arranged.append(order[at]);
    }
    if (insertion < 0)
        insertion = arranged.size();
    for (qsizetype at = 0; at < paths.size(); ++at)
        arranged.insert(insertion + at, paths[at]);

    if (arranged != order)
        setArrangement(arranged);
}

QStringList LibraryOrder::currentOrder() const
{
    const QList<Photo> &photos = m_sheet.photos();
    QStringList paths;
    paths.reserve(photos.size());
    std::vector<bool> listed(size_t(photos.size()), false);
    for (qsizetype group = 0; group < m_groups.size(); ++group) {
        for (const int index : m_groups.at(group)) {
            if (!listed[size_t(index)]) {
                listed[size_t(index)] = true;
                paths.append(photos.at(index).url());
            }
        }
    }

    // The hidden photos by time: precise capture, else file date, else the most distant past.
    std::vector<std::pair<qint64, int>> hidden;
    for (int index = 0; index < int(photos.size()); ++index) {
        if (listed[size_t(index)])
            continue;
        const std::optional<PhotoInfo> &info = m_sheet.infos().at(index);
        std::optional<QDateTime> time = info ? info->preciseCapture() : std::nullopt;
        if (!time)
            time = photos.at(index).fileDate();
        hidden.emplace_back(time ? time->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), index);
    }
    std::stable_sort(hidden.begin(), hidden.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[time, index] : hidden)
        paths.append(photos.at(index).url());
    return paths;
}
