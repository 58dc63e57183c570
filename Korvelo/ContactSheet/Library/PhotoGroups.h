#pragma once

#include <QList>

#include <span>
#include <vector>

// Groups of photo indices in display order, held in two flat arrays: every group's indices
// one after another, and where each group starts. A sheet of 200,000 photos is two
// allocations rather than one list per group, so filtering and sorting it move integers
// instead of allocating and freeing lists. A plain value.
class PhotoGroups
{
public:
    qsizetype size() const { return qsizetype(m_starts.size()) - 1; }
    bool isEmpty() const { return size() == 0; }
    std::span<const int> at(qsizetype group) const;
    // The photo the grid shows for the group.
    int first(qsizetype group) const { return m_indices[size_t(m_starts[size_t(group)])]; }

    // Building: add() puts a photo into the open group, close() ends it. A group that
    // received no photo is not kept.
    void reserve(qsizetype groups, qsizetype photos);
    void add(int index) { m_indices.push_back(index); }
    void close();

    // The groups at `order`'s positions, in that order.
    PhotoGroups permuted(const std::vector<int> &order) const;

    QList<QList<int>> toLists() const;

    friend bool operator==(const PhotoGroups &, const PhotoGroups &) = default;

private:
    std::vector<int> m_indices;
    std::vector<int> m_starts{0}; // one more than there are groups; the last is the end
};
