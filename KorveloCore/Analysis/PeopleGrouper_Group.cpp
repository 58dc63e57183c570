/*
 * Turns stored faces and the user's edits into the list of people. select() splits the faces into
 * seeds, which form the clusters, and extras, which can only join one. The edits then run in a
 * fixed order: taking faces out works on people already merged, and known people come last so that
 * names the user gave are already in place. A position in the seed list is also its row in the
 * embedding table and its number in the clusters, so that list must keep its order throughout.
 */
#include "KorveloCore/Analysis/PeopleGrouper.h"

#include "KorveloCore/Analysis/PeopleEdits.h"
#include "KorveloCore/Analysis/SeedClusters.h"
#include "KorveloCore/Analysis/SimilarityBlocks.h"

#include <QMap>

#include <algorithm>
#include <numeric>

namespace PeopleGrouper {

namespace {

constexpr int extraNeighbours = 30;
constexpr int extraBestPerCluster = 3;
constexpr float extraJoin = 0.55F;
constexpr float extraLead = 0.08F;

struct Item
{
    FaceRef ref;
    QList<float> emb;
};

struct Selection
{
    QList<Item> seeds;
    QList<Item> extras;
};

// select() reads b[2] for every face that passes, so the length check on b belongs here.
bool usable(const StoredFace &face)
{
    return face.l >= 40 && face.c >= 14 && face.k >= 4 && face.s >= 0.7F && face.b.size() >= 3;
}

// Accepts faces whose nose ratio lies well between the two reference points. With p[0] = 0.4, p[2]
// = 0.6 and p[4] = 0.5 the ratio is 0.5 and passes; p[4] = 0.62 gives 1.1 and fails. Equal
// reference points are refused first because they would divide by zero.
bool seed(const StoredFace &face)
{
    if (face.k < 6 || face.s < 0.8F || face.p.size() != 10 || face.p[2] == face.p[0])
        return false;
    const float nose = (face.p[4] - face.p[0]) / (face.p[2] - face.p[0]);
    return nose >= 0.2F && nose <= 0.8F;
}

bool extra(const StoredFace &face)
{
    return face.s >= 0.85F && face.k >= 6 && face.l >= 50 && face.c >= 20;
}

Selection select(QList<PhotoFaces> photos)
{
    // Seed numbers follow this order, so sorting by path makes the result independent of the order
    // in which the records arrive.
    std::stable_sort(photos.begin(), photos.end(),
                     [](const PhotoFaces &a, const PhotoFaces &b) { return a.path < b.path; });
    Selection selection;
    for (const PhotoFaces &photo : photos) {
        const float longer = float(std::max(photo.width, photo.height));
        for (int index = 0; index < photo.faces.size(); ++index) {
            const StoredFace &face = photo.faces[index];
            auto embedding = face.embedding();
            if (!usable(face) || !embedding)
                continue;
            // For a 3000 by 4000 photo with b[2] = 0.2 and k = 10, the show score is 10 * 0.2 *
            // 4000 = 8000 and the size 0.2 * 3000 / 4000 = 0.15. The lower bound of 1 avoids
            // dividing by zero when a record has no dimensions.
            const FaceRef ref{photo.path, index, face.b, face.k * face.b[2] * longer,
                              face.b[2] * float(photo.width) / std::max(longer, 1.0F)};
            // A face that meets both tests becomes a seed. extra() does not look at the nose
            // position, so a turned face can still qualify there.
            if (seed(face))
                selection.seeds << Item{ref, std::move(*embedding)};
            else if (extra(face))
                selection.extras << Item{ref, std::move(*embedding)};
        }
    }
    return selection;
}

QList<float> rowsOf(const QList<Item> &items)
{
    QList<QList<float>> embeddings;
    for (const Item &item : items)
        embeddings << item.emb;
    return normalised(embeddings);
}

// The cluster an extra face clearly resembles best, from its most similar seed faces.
std::optional<int> clusterFor(const float *similarities, const QList<int> &clusterOfSeed)
{
    QList<int> nearest(clusterOfSeed.size());
    std::iota(nearest.begin(), nearest.end(), 0);
    // Breaking ties by the lower seed index leaves no two seeds equal, so the partial sort has
    // just one possible result.
    const auto closer = [similarities](int a, int b) {
        return similarities[a] > similarities[b] || (similarities[a] == similarities[b] && a < b);
    };
    const qsizetype taken = std::min<qsizetype>(extraNeighbours, nearest.size());
    std::partial_sort(nearest.begin(), nearest.begin() + taken, nearest.end(), closer);

    QList<int> clusterOrder;
    QHash<int, QList<float>> best;
    for (qsizetype rank = 0; rank < taken; ++rank) {
        const int cluster = clusterOfSeed[nearest[rank]];
        if (!best.contains(cluster))
            clusterOrder << cluster;
        // Seeds arrive from most to least similar, so the first three kept for a cluster are its
        // best three.
        if (best[cluster].size() < extraBestPerCluster)
            best[cluster] << similarities[nearest[rank]];
    }
    QList<std::pair<int, float>> scores;
    // The mean is over the values actually kept, so a cluster with one near seed is judged on that
    // one. Similarities 0.70, 0.66 and 0.62 for one cluster and 0.58 and 0.50 for another give
    // 0.66 and 0.54: the first passes 0.55, leads by 0.12 and wins. A rival at 0.60 would cut the
    // lead to 0.06, and the face would join neither.
    for (const int cluster : clusterOrder) {
        const QList<float> &values = best[cluster];
        scores << std::pair{cluster, std::accumulate(values.begin(), values.end(), 0.0F) / float(values.size())};
    }
    std::stable_sort(scores.begin(), scores.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (scores.isEmpty() || scores[0].second < extraJoin)
        return std::nullopt;
    if (scores.size() > 1 && scores[0].second - scores[1].second < extraLead)
        return std::nullopt;
    return scores[0].first;
}

QList<QList<FaceRef>> clusterFaces(const Selection &selection)
{
    const QList<float> seedRows = rowsOf(selection.seeds);
    const QList<QList<int>> clusters = mergeAlike(
        SeedClusters::clusters(SeedClusters::propagate(SeedClusters::neighbours(seedRows, embeddingWidth))), seedRows);

    QList<int> clusterOfSeed(selection.seeds.size());
    QList<QList<FaceRef>> faces(clusters.size());
    for (int cluster = 0; cluster < clusters.size(); ++cluster)
        for (const int seedIndex : clusters[cluster]) {
            clusterOfSeed[seedIndex] = cluster;
            faces[cluster] << selection.seeds[seedIndex].ref;
        }

    // Extras are compared with seeds only, so one joining never influences the next. Adding them
    // after the walk keeps the seeds first in each cluster's face list.
    QList<std::pair<int, FaceRef>> joins;
    SimilarityBlocks::forEachRow(rowsOf(selection.extras), seedRows, embeddingWidth,
                                 [&](int extraIndex, const float *similarities) {
                                     if (const auto cluster = clusterFor(similarities, clusterOfSeed))
                                         joins << std::pair{*cluster, selection.extras[extraIndex].ref};
                                 });
    for (const auto &[cluster, face] : joins)
        faces[cluster] << face;
    return faces;
}

// Follows parents to the cluster that is its own parent, shortening the path on the way: with 3 →
// 2 → 1 → 0, asking for 3 links 3 straight to 1 and returns 0.
int representative(QList<int> &parent, int cluster)
{
    while (parent[cluster] != cluster)
        cluster = parent[cluster] = parent[parent[cluster]];
    return cluster;
}

QList<Person> applyMerges(const QList<QList<FaceRef>> &clusters, const QList<QStringList> &merges)
{
    QHash<QString, int> clusterOfKey;
    for (int cluster = 0; cluster < clusters.size(); ++cluster)
        for (const FaceRef &face : clusters[cluster])
            clusterOfKey.insert(face.key(), cluster);
    QList<int> parent(clusters.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Each key stands for whichever cluster holds that face now, so old merges survive regrouping.
    // Keys of faces no longer grouped are skipped, and a list with fewer than two found keys
    // changes nothing. Merges chain: [A, B] and [B, C] put all three together.
    for (const QStringList &group : merges) {
        std::optional<int> first;
        for (const QString &key : group) {
            const auto found = clusterOfKey.constFind(key);
            if (found == clusterOfKey.cend())
                continue;
            if (!first)
                first = *found;
            else if (const int joined = representative(parent, *found); joined != representative(parent, *first))
                parent[joined] = representative(parent, *first);
        }
    }
    QMap<int, QList<FaceRef>> byRepresentative;
    for (int cluster = 0; cluster < clusters.size(); ++cluster)
        byRepresentative[representative(parent, cluster)] << clusters[cluster];
    QList<Person> people;
    for (const QList<FaceRef> &faces : byRepresentative) {
        // The smallest key as text becomes the id, whatever the order of the faces; "a.jpg#10"
        // sorts before "a.jpg#2".
        QString id = faces.first().key();
        for (const FaceRef &face : faces)
            id = std::min(id, face.key());
        people << Person{id, faces, std::nullopt};
    }
    return people;
}

// Moves a face only while it and its anchor are in the same person; once regrouping has separated
// them, the entry has no effect. Each moved face becomes a person of its own, even when several
// left together.
void moveOut(QList<Person> &people, const QMap<QString, QString> &notThis)
{
    const auto hasKey = [](const QString &key) { return [&key](const FaceRef &face) { return face.key() == key; }; };
    for (auto entry = notThis.cbegin(); entry != notThis.cend(); ++entry) {
        const auto person = std::find_if(people.begin(), people.end(), [&](const Person &each) {
            return std::any_of(each.faces.begin(), each.faces.end(), hasKey(entry.value()));
        });
        if (person == people.end())
            continue;
        const auto face = std::find_if(person->faces.begin(), person->faces.end(), hasKey(entry.key()));
        if (face == person->faces.end())
            continue;
        // The copy is needed because erase() invalidates the iterator. Appending to people may in
        // turn invalidate person, so it is not used after that.
        const FaceRef moved = *face;
        person->faces.erase(face);
        people << Person{moved.key(), {moved}, std::nullopt};
    }
}

// The first face in list order that has a name decides.
void applyNames(QList<Person> &people, const QMap<QString, QString> &names)
{
    for (Person &person : people) {
        person.name.reset();
        for (const FaceRef &face : person.faces)
            if (const auto name = names.constFind(face.key()); name != names.cend()) {
                person.name = *name;
                break;
            }
    }
}

} // namespace

QList<Person> group(const QList<PhotoFaces> &photos, const PeopleEdits &edits)
{
    const Selection selection = select(photos);
    // Only seeds form clusters, so extras alone produce no people.
    if (selection.seeds.isEmpty())
        return {};
    QList<Person> people = applyMerges(clusterFaces(selection), edits.merges);
    moveOut(people, edits.notThis);
    applyNames(people, edits.names);
    // Taking out a person's only face leaves an empty person behind, which is dropped here before
    // naming and sorting.
    people.removeIf([](const Person &person) { return person.faces.isEmpty(); });
    if (edits.known && !edits.known->isEmpty()) {
        // A person can hold both seeds and extras, so the lookup by face key covers both lists.
        QHash<QString, QList<float>> embeddings;
        for (const QList<Item> *items : {&selection.seeds, &selection.extras})
            for (const Item &item : *items)
                embeddings.insert(item.ref.key(), item.emb);
        nameKnown(people, *edits.known, embeddings);
    }
    // Several faces on one photo count once, and the id settles equal counts.
    std::stable_sort(people.begin(), people.end(), [](const Person &a, const Person &b) {
        const qsizetype photosA = a.photos().size();
        const qsizetype photosB = b.photos().size();
        return photosA != photosB ? photosA > photosB : a.id < b.id;
    });
    return people;
}

} // namespace PeopleGrouper
