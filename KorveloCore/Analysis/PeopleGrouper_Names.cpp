/*
 * Gives known names to grouped people who have none. nameKnown reduces the embeddings of each
 * known person, and of each unnamed group with enough photos, to a unit mean and compares them by
 * dot product. The best match must be high enough, lead the second clearly and not be a name
 * already taken.
 */
#include "KorveloCore/Analysis/PeopleGrouper.h"

#include "KorveloCore/Analysis/KnownPerson.h"
#include "KorveloCore/Analysis/SimilarityBlocks.h"

#include <algorithm>

namespace PeopleGrouper {

namespace {

constexpr float knownMatch = 0.8F;
constexpr float knownLead = 0.05F;
constexpr qsizetype photosForKnownName = 2;

struct KnownMean
{
    QString name;
    QList<float> mean;
};

struct Score
{
    // Points into the list of means, which must not change while scores are in use.
    const KnownMean *known = nullptr;
    float value = 0;
};

} // namespace

void nameKnown(QList<Person> &people, const QList<KnownPerson> &known, const QHash<QString, QList<float>> &embeddings)
{
    QList<KnownMean> means;
    for (const KnownPerson &person : known)
        if (auto mean = SimilarityBlocks::unitMean(person.embeddings(), embeddingWidth))
            means << KnownMean{person.name, *mean};
    if (means.isEmpty())
        return;

    // Holds the names present before the loop, in lower case so that the comparison ignores case;
    // names given below are not added.
    QSet<QString> taken;
    for (const Person &person : people)
        if (person.name)
            taken << person.name->toLower();

    for (Person &person : people) {
        if (person.name || person.photos().size() < photosForKnownName)
            continue;
        QList<QList<float>> faces;
        for (const FaceRef &face : person.faces)
            if (const auto found = embeddings.constFind(face.key()); found != embeddings.cend())
                faces << *found;
        const auto mean = SimilarityBlocks::unitMean(faces, embeddingWidth);
        if (!mean)
            continue;
        QList<Score> scores;
        for (const KnownMean &each : means)
            scores << Score{&each, SimilarityBlocks::dot(each.mean.constData(), mean->constData(), embeddingWidth)};
        std::stable_sort(scores.begin(), scores.end(), [](const Score &a, const Score &b) { return a.value > b.value; });
        // A best of 0.90 against 0.84 is clear; against 0.87 it is not, and the person stays
        // unnamed.
        const bool clear = scores.size() == 1 || scores[0].value - scores[1].value >= knownLead;
        if (scores[0].value >= knownMatch && clear && !taken.contains(scores[0].known->name.toLower()))
            person.name = scores[0].known->name;
    }
}

} // namespace PeopleGrouper
