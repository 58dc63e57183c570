/*
 * Puts face embeddings into one flat list of unit rows and joins clusters whose centres point
 * nearly the same way. mergeAlike relies on the layout that normalised produces: row r starts at r
 * * embeddingWidth, and cluster members are row numbers. It keeps a sum per cluster, derives unit
 * centres from the sums, and joins the most similar pair again and again until no pair reaches the
 * limit.
 */
#include "KorveloCore/Analysis/PeopleGrouper.h"

#include "KorveloCore/Analysis/SimilarityBlocks.h"

#include <algorithm>
#include <cmath>

namespace PeopleGrouper {

namespace {

// Keeps the divisor above zero, so an all-zero embedding stays all zeros instead of turning into
// NaN.
constexpr float lengthFloor = 0.000001F;
constexpr float alikeClusters = 0.8F;
constexpr qsizetype smallestMergedCluster = 3;

QList<float> unit(const QList<float> &values)
{
    float sum = 0;
    for (const float value : values)
        sum += value * value;
    const float divisor = std::max(std::sqrt(sum), lengthFloor);
    QList<float> scaled;
    scaled.reserve(values.size());
    for (const float value : values)
        scaled << value / divisor;
    return scaled;
}

} // namespace

QList<float> normalised(const QList<QList<float>> &embeddings)
{
    QList<float> rows(embeddings.size() * embeddingWidth, 0.0F);
    for (qsizetype row = 0; row < embeddings.size(); ++row) {
        const QList<float> scaled = unit(embeddings[row]);
        // A shorter embedding leaves zeros at the end of its row and a longer one is cut, so each
        // row stays at its fixed offset.
        std::copy_n(scaled.begin(), std::min<qsizetype>(scaled.size(), embeddingWidth),
                    rows.begin() + row * embeddingWidth);
    }
    return rows;
}

QList<QList<int>> mergeAlike(QList<QList<int>> clusters, const QList<float> &rows)
{
    // Keeping sums instead of centres lets a merge simply add two of them, and each face then
    // weighs the same whatever the cluster sizes were.
    QList<QList<float>> sums(clusters.size(), QList<float>(embeddingWidth, 0.0F));
    for (qsizetype cluster = 0; cluster < clusters.size(); ++cluster)
        for (const int seed : clusters[cluster])
            for (int index = 0; index < embeddingWidth; ++index)
                sums[cluster][index] += rows[qsizetype(seed) * embeddingWidth + index];

    // Maps positions in centres, similarity and inPlay to indices in clusters and sums. Sizes 5, 2
    // and 4 give candidates 0 and 2; the cluster of two is returned unmerged.
    QList<qsizetype> candidates;
    for (qsizetype cluster = 0; cluster < clusters.size(); ++cluster)
        if (clusters[cluster].size() >= smallestMergedCluster)
            candidates << cluster;
    if (candidates.size() < 2)
        return clusters;

    QList<QList<float>> centres;
    for (const qsizetype cluster : candidates)
        centres << unit(sums[cluster]);
    const qsizetype count = candidates.size();
    QList<QList<float>> similarity(count, QList<float>(count, 0.0F));
    const auto measure = [&](qsizetype a, qsizetype b) {
        similarity[a][b] = similarity[b][a] = SimilarityBlocks::dot(centres[a].constData(), centres[b].constData(), embeddingWidth);
    };
    for (qsizetype a = 0; a < count; ++a)
        for (qsizetype b = a + 1; b < count; ++b)
            measure(a, b);

    QList<bool> inPlay(count, true);
    while (true) {
        qsizetype bestA = -1;
        qsizetype bestB = -1;
        for (qsizetype a = 0; a < count; ++a)
            for (qsizetype b = a + 1; b < count; ++b)
                if (inPlay[a] && inPlay[b] && (bestA < 0 || similarity[a][b] > similarity[bestA][bestB])) {
                    bestA = a;
                    bestB = b;
                }
        if (bestA < 0 || similarity[bestA][bestB] < alikeClusters)
            break;
        QList<int> &into = clusters[candidates[bestA]];
        into << clusters[candidates[bestB]];
        // Emptied, not removed: candidates holds indices into clusters, which must stay valid
        // until the loop ends.
        clusters[candidates[bestB]].clear();
        inPlay[bestB] = false;
        for (int index = 0; index < embeddingWidth; ++index)
            sums[candidates[bestA]][index] += sums[candidates[bestB]][index];
        centres[bestA] = unit(sums[candidates[bestA]]);
        // Only similarities to the grown cluster have changed, so the other pairs keep their
        // values.
        for (qsizetype other = 0; other < count; ++other)
            if (other != bestA && inPlay[other])
                measure(bestA, other);
    }
    clusters.removeIf([](const QList<int> &cluster) { return cluster.isEmpty(); });
    return clusters;
}

} // namespace PeopleGrouper
