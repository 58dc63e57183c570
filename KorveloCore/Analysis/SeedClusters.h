#pragma once

#include <QList>

// The first tier of grouping faces into people: each seed face keeps its ten most similar
// seed faces (0.5 or more), the lists are made mutual, and labels spread along them until
// they settle. Faces sharing a label form a cluster.
namespace SeedClusters {

inline constexpr float neighbourSimilarity = 0.5F;
inline constexpr int neighboursKept = 10;
inline constexpr int propagationPasses = 30;

struct Neighbour
{
    int index = 0;
    float similarity = 0;
};

// Each row's best neighbours, then made symmetric; `rows` are unit rows of `width`.
QList<QList<Neighbour>> neighbours(const QList<float> &rows, int width);

// The final label of each face after label propagation in seeded shuffled orders.
QList<int> propagate(const QList<QList<Neighbour>> &neighbours);

// Faces of equal labels together, clusters by label and faces by index.
QList<QList<int>> clusters(const QList<int> &labels);

} // namespace SeedClusters
