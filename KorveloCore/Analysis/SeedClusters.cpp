/*
 * Groups faces by similarity in three steps: neighbours lists the similar faces of each row,
 * propagate spreads labels along those lists, and clusters gathers faces by their final label. A
 * face is identified by its row number throughout. The shuffle starts from a fixed seed and ties
 * follow fixed rules, so equal lists give equal labels.
 */
#include "KorveloCore/Analysis/SeedClusters.h"

#include "KorveloCore/Analysis/SimilarityBlocks.h"
#include "KorveloCore/Analysis/SplitMix64.h"

#include <QMap>

#include <algorithm>
#include <numeric>

namespace SeedClusters {

namespace {

// Keeps the list sorted best first, an equal similarity staying behind the earlier ones.
void keepBest(QList<Neighbour> &list, Neighbour candidate)
{
    if (list.size() < neighboursKept)
        list.append(candidate);
    else if (candidate.similarity > list.last().similarity)
        list.last() = candidate;
    else
        return;
    // Moves the new entry past strictly smaller ones only. Adding 0.7 to 0.9, 0.7, 0.6 places it
    // third, behind the earlier 0.7.
    for (qsizetype at = list.size() - 1; at > 0 && list[at - 1].similarity < list[at].similarity; --at)
        std::swap(list[at - 1], list[at]);
}

// Appends the missing back links, after which a list may be longer than neighboursKept and no
// longer sorted. Links appended to a list not yet visited add nothing further, as their
// counterpart exists.
void makeSymmetric(QList<QList<Neighbour>> &lists)
{
    for (int face = 0; face < lists.size(); ++face)
        for (qsizetype entry = 0; entry < lists[face].size(); ++entry) {
            const Neighbour neighbour = lists[face][entry];
            QList<Neighbour> &back = lists[neighbour.index];
            if (std::none_of(back.begin(), back.end(), [face](const Neighbour &each) { return each.index == face; }))
                back.append({face, neighbour.similarity});
        }
}

// Swaps each position with one drawn from itself to the end, so three faces take two draws, below
// 3 and then below 2.
QList<int> shuffledOrder(int count, SplitMix64 &generator)
{
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    for (int position = 0; position + 1 < count; ++position) {
        const auto step = qsizetype(generator.below(std::uint64_t(count - position)));
        std::swap(order[position], order[position + step]);
    }
    return order;
}

// The label most similar in total among the neighbours; the smaller label on a tie.
int winningLabel(const QList<Neighbour> &list, const QList<int> &labels)
{
    // The map runs in ascending label order, and the strict comparison below keeps the smaller
    // label on a tie. Label 4 with 0.6 + 0.5 beats label 2 with 0.9. The list must not be empty,
    // or there is no first entry to return.
    QMap<int, float> totals;
    for (const Neighbour &neighbour : list)
        totals[labels[neighbour.index]] += neighbour.similarity;
    auto best = totals.cbegin();
    for (auto total = totals.cbegin(); total != totals.cend(); ++total)
        if (total.value() > best.value())
            best = total;
    return best.key();
}

} // namespace

QList<QList<Neighbour>> neighbours(const QList<float> &rows, int width)
{
    QList<QList<Neighbour>> lists(rows.size() / width);
    // When the analysis module is missing the callback never runs, so the lists stay empty and
    // each face ends up as its own cluster.
    SimilarityBlocks::forEachRow(rows, rows, width, [&lists](int face, const float *similarities) {
        for (int other = 0; other < lists.size(); ++other)
            if (other != face && similarities[other] >= neighbourSimilarity)
                keepBest(lists[face], {other, similarities[other]});
    });
    makeSymmetric(lists);
    return lists;
}

QList<int> propagate(const QList<QList<Neighbour>> &neighbours)
{
    const int count = int(neighbours.size());
    QList<int> labels(count);
    std::iota(labels.begin(), labels.end(), 0);
    SplitMix64 generator(1);
    for (int pass = 0; pass < propagationPasses; ++pass) {
        int changes = 0;
        for (const int face : shuffledOrder(count, generator)) {
            if (neighbours[face].isEmpty())
                continue;
            const int label = winningLabel(neighbours[face], labels);
            if (label != labels[face]) {
                // Changed in place, so faces later in the same pass already see the new label.
                labels[face] = label;
                ++changes;
            }
        }
        if (changes == 0)
            break;
    }
    return labels;
}

QList<QList<int>> clusters(const QList<int> &labels)
{
    QMap<int, QList<int>> byLabel;
    for (int face = 0; face < labels.size(); ++face)
        byLabel[labels[face]] << face;
    return byLabel.values();
}

} // namespace SeedClusters
