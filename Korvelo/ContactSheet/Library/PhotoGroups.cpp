/*
 * Keeps groups of photo indices back to back in one flat array, with a second array of boundaries
 * that closing a group extends and reading a group relies on.
 */
#include "Korvelo/ContactSheet/Library/PhotoGroups.h"

std::span<const int> PhotoGroups::at(qsizetype group) const
{
    // With starts 0, 3, 5, group 1 begins at 3 and holds 5 - 3 = 2 indices. The span points into
    // m_indices, so growing that array can invalidate it.
    const size_t start = size_t(m_starts[size_t(group)]);
    return {m_indices.data() + start, size_t(m_starts[size_t(group) + 1]) - start};
}

void PhotoGroups::reserve(qsizetype groups, qsizetype photos)
{
    m_starts.reserve(size_t(groups) + 1);
    m_indices.reserve(size_t(photos));
}

void PhotoGroups::close()
{
    // An empty group adds no boundary, so closing twice in a row changes nothing.
    if (m_indices.size() > size_t(m_starts.back()))
        m_starts.push_back(int(m_indices.size()));
}

PhotoGroups PhotoGroups::permuted(const std::vector<int> &order) const
{
    PhotoGroups sorted;
    sorted.reserve(qsizetype(order.size()), qsizetype(m_indices.size()));
    for (const int position : order) {
        const std::span<const int> group = at(position);
        sorted.m_indices.insert(sorted.m_indices.end(), group.begin(), group.end());
        sorted.close();
    }
    return sorted;
}

QList<QList<int>> PhotoGroups::toLists() const
{
    QList<QList<int>> lists;
    lists.reserve(size());
    for (qsizetype group = 0; group < size(); ++group) {
        const std::span<const int> indices = at(group);
        lists.append(QList<int>(indices.begin(), indices.end()));
    }
    return lists;
}
