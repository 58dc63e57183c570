/*
 * Checks how faces from many photos are gathered into people, how the user's edits and the known
 * people change the result, and that the result does not depend on hash order. The helpers build
 * embeddings whose similarities are known in advance, wrap them in faces that pass or fail the
 * entry rules, and put those in photos. Most tests then run group and compare its answer as text
 * through described(), so the order of people and of faces is checked along with who belongs to
 * whom. mergeAlike, normalised and the random generator are also tested on their own.
 */
#include "KorveloCore/Analysis/PeopleGrouper.h"

#include "KorveloCore/Analysis/PeopleEdits.h"
#include "KorveloCore/Analysis/SplitMix64.h"

#include <QHashSeed>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A unit embedding: `weights` on the first axes, the rest of the length on axis 127, so
// its similarity to the unit vector of axis i is weights[i].
QList<float> towards(QList<float> weights)
{
    // For weights 0.70 and 0.65 the squares add up to 0.9125, so axis 127 gets the root of 0.0875,
    // about 0.296, and the length is 1. The max keeps a rounding error just above 1 from turning
    // the root into NaN. Axis 127 has to stay free of weights, as it is overwritten.
    QList<float> values(128, 0.0F);
    float used = 0;
    for (qsizetype axis = 0; axis < weights.size(); ++axis) {
        values[axis] = weights[axis];
        used += weights[axis] * weights[axis];
    }
    values[127] = std::sqrt(std::max(0.0F, 1.0F - used));
    return values;
}

QList<float> axis(int index)
{
    QList<float> values(128, 0.0F);
    values[index] = 1;
    return values;
}

// Seed is the plain good face and the other kinds each spoil it in some way. Extra can join a
// person but not start one; Turned, Dark and NoEmbedding are expected to be left out altogether.
enum class Kind { Seed, Extra, Turned, Dark, NoEmbedding };

StoredFace faceOfKind(Kind kind, const QList<float> &embedding, float sharpness = 8)
{
    StoredFace face;
    face.b = {0.1F, 0.1F, 0.2F, 0.2F};
    face.p = {0.4F, 0.4F, 0.6F, 0.4F, 0.5F, 0.5F, 0.42F, 0.6F, 0.58F, 0.6F}; // nose halfway
    face.s = 0.9F;
    face.l = 100;
    face.c = 30;
    face.k = sharpness;
    // The nose moves from 0.5 to 0.41 between points at 0.4 and 0.6, and 0.01 / 0.2 is a
    // twentieth. Turned shares this and differs from Extra just by the lower c set below.
    if (kind == Kind::Extra || kind == Kind::Turned)
        face.p[4] = 0.41F; // nose a twentieth of the way: turned away
    if (kind == Kind::Turned)
        face.c = 19;
    if (kind == Kind::Dark)
        face.l = 39.9F;
    if (kind != Kind::NoEmbedding)
        face.e = StoredFace::encodeEmbedding(embedding);
    return face;
}

PhotoFaces photo(const QString &path, QList<StoredFace> faces)
{
    return PhotoFaces{path, 1, 1, 1000, 800, std::move(faces), std::nullopt};
}

// Photos "<prefix><n>.jpg" each with one seed face of the embedding.
QList<PhotoFaces> seeds(const QString &prefix, int count, const QList<float> &embedding)
{
    // Each photo holds one face, so the keys run "a0.jpg#0", "a1.jpg#0" and so on, which is what
    // the expected lists spell out.
    QList<PhotoFaces> photos;
    for (int index = 0; index < count; ++index)
        photos << photo(QStringLiteral("%1%2.jpg").arg(prefix).arg(index), {faceOfKind(Kind::Seed, embedding)});
    return photos;
}

// Each person as "name: key key ...", in order.
QStringList described(const QList<PeopleGrouper::Person> &people)
{
    QStringList lines;
    for (const PeopleGrouper::Person &person : people) {
        QString line = person.name.value_or(QStringLiteral("-")) + QStringLiteral(":");
        for (const PeopleGrouper::FaceRef &face : person.faces)
            line += QLatin1Char(' ') + face.key();
        lines << line;
    }
    return lines;
}

} // namespace

// Published first outputs of SplitMix64 seeded with 1234567.
TEST(SplitMix64, MatchesThePublishedSequence)
{
    SplitMix64 generator(1234567);
    for (const std::uint64_t expected : {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL,
                                         4593380528125082431ULL, 16408922859458223821ULL})
        EXPECT_EQ(generator.next(), expected);
    // The bound itself must not come up: below(7) gives 0 to 6.
    SplitMix64 small(1);
    for (int draw = 0; draw < 1000; ++draw)
        EXPECT_LT(small.below(7), 7U);
}

TEST(PeopleGrouper, WhichFacesMakePeople)
{
    const QList<float> anna = axis(0);
    const struct
    {
        const char *what;
        QList<PhotoFaces> photos;
        QStringList people;
    } rows[] = {
        {"nothing", {}, {}},
        {"one seed face", {photo("a.jpg", {faceOfKind(Kind::Seed, anna)})}, {"-: a.jpg#0"}},
        {"extra faces but no seed", {photo("a.jpg", {faceOfKind(Kind::Extra, anna)}), photo("b.jpg", {faceOfKind(Kind::Extra, anna)})}, {}},
        {"too dark, no embedding, too turned for an extra face",
         {photo("a.jpg", {faceOfKind(Kind::Dark, anna), faceOfKind(Kind::NoEmbedding, anna), faceOfKind(Kind::Turned, anna),
                          faceOfKind(Kind::Seed, anna)})},
         {"-: a.jpg#3"}},
        {"an extra face joins its seed",
         {photo("b.jpg", {faceOfKind(Kind::Extra, anna)}), photo("a.jpg", {faceOfKind(Kind::Seed, anna)})},
         {"-: a.jpg#0 b.jpg#0"}},
        {"a box of two numbers is not usable", {photo("a.jpg", {[&] { StoredFace f = faceOfKind(Kind::Seed, anna); f.b = {0.1F, 0.2F}; return f; }()})}, {}},
        {"two alike seeds apart from a third",
         {photo("a.jpg", {faceOfKind(Kind::Seed, anna)}), photo("b.jpg", {faceOfKind(Kind::Seed, axis(1))}),
          photo("c.jpg", {faceOfKind(Kind::Seed, anna)})},
         {"-: a.jpg#0 c.jpg#0", "-: b.jpg#0"}},
    };
    // The number in a key is the face's place among all faces of its photo, used or not, which is
    // why the one good face of the fourth case is a.jpg#3. The order of the photos handed in does
    // not carry over either: b.jpg comes first in the fifth case but is listed after a.jpg.
    for (const auto &row : rows)
        EXPECT_EQ(described(PeopleGrouper::group(row.photos, PeopleEdits())), row.people) << row.what;
}

TEST(PeopleGrouper, ExtraFacesJoinOnlyAClearlyBestCluster)
{
    // Two rules are pinned from both sides. With a rival cluster, a lead of 0.05 (0.70 against
    // 0.65) is too small and a lead of 0.10 is enough. With a single cluster, a similarity of 0.56
    // is enough and 0.54 is not.
    const struct
    {
        QList<float> weights; // similarity to cluster A (axis 0), then B (axis 1)
        bool withB;
        bool joins;
    } rows[] = {
        {{0.70F, 0.65F}, true, false}, {{0.70F, 0.60F}, true, true}, {{0.56F}, false, true}, {{0.54F}, false, false},
    };
    for (const auto &row : rows) {
        QList<PhotoFaces> photos = seeds("a", 3, axis(0));
        if (row.withB)
            photos << seeds("b", 3, axis(1));
        photos << photo("x.jpg", {faceOfKind(Kind::Extra, towards(row.weights))});
        const QList<PeopleGrouper::Person> people = PeopleGrouper::group(photos, PeopleEdits());
        // A face that joins nobody is dropped and makes no person of its own, so the count depends
        // on the clusters alone.
        ASSERT_EQ(people.size(), row.withB ? 2 : 1);
        EXPECT_EQ(people[0].faces.size(), row.joins ? 4 : 3) << row.weights[0];
        // The id stays that of the first seed, whether or not the extra face came in.
        EXPECT_EQ(people[0].id, "a0.jpg#0");
    }
}

TEST(PeopleGrouper, TheUsersEditsApplyInOrder)
{
    // Anna on three photos, Ben on two, Carla on one.
    const QList<PhotoFaces> photos = seeds("a", 3, axis(0)) + seeds("b", 2, axis(1)) + seeds("c", 1, axis(2));
    const struct
    {
        const char *what;
        PeopleEdits edits;
        QStringList people;
    } rows[] = {
        {"none", {}, {"-: a0.jpg#0 a1.jpg#0 a2.jpg#0", "-: b0.jpg#0 b1.jpg#0", "-: c0.jpg#0"}},
        {"a merge of Carla into Ben, of a face gone, a name on Ben's second face",
         {{{"b1.jpg#0", "Ben"}}, {{"c0.jpg#0", "gone.jpg#0", "b0.jpg#0"}}, {}, std::nullopt},
         {"-: a0.jpg#0 a1.jpg#0 a2.jpg#0", "Ben: b0.jpg#0 b1.jpg#0 c0.jpg#0"}},
        // Taken in key order: a1 leaves Anna (found by a2), then a2 leaves her too (found
        // by a0). The other order would leave a2 where it was.
        {"faces taken out",
         {{{"a1.jpg#0", "Al"}}, {}, {{"a2.jpg#0", "a0.jpg#0"}, {"a1.jpg#0", "a2.jpg#0"}, {"zz.jpg#0", "a0.jpg#0"}}, std::nullopt},
         {"-: b0.jpg#0 b1.jpg#0", "-: a0.jpg#0", "Al: a1.jpg#0", "-: a2.jpg#0", "-: c0.jpg#0"}},
    };
    // People with more faces come first, and equal counts follow the key of the first face, named
    // or not: hence Ben's pair, then a0, a1, a2 and c0. A name on any face of a person names the
    // whole person, but Al stays with a1 alone once that face is taken out. Keys of faces that are
    // gone change nothing.
    for (const auto &row : rows)
        EXPECT_EQ(described(PeopleGrouper::group(photos, row.edits)), row.people) << row.what;
}

TEST(PeopleGrouper, KnownPeopleNameClearMatchesOnTwoPhotos)
{
    // c has a single photo, so Carla stays unnamed although her print matches it exactly.
    const QList<PhotoFaces> photos = seeds("a", 2, axis(0)) + seeds("b", 2, axis(1)) + seeds("c", 1, axis(2));
    const auto known = [](QList<KnownPerson> people) {
        PeopleEdits edits;
        edits.known = people;
        return edits;
    };
    const auto print = [](const QList<float> &values) { return StoredFace::encodeEmbedding(values); };
    const struct
    {
        const char *what;
        PeopleEdits edits;
        QStringList people;
    } rows[] = {
        {"matches", known({{"Anna", {print(axis(0))}}, {"Carla", {print(axis(2))}}}),
         {"Anna: a0.jpg#0 a1.jpg#0", "-: b0.jpg#0 b1.jpg#0", "-: c0.jpg#0"}},
        {"name taken already",
         [&] { PeopleEdits e = known({{"Anna", {print(axis(0))}}}); e.names.insert("b0.jpg#0", "ANNA"); return e; }(),
         {"-: a0.jpg#0 a1.jpg#0", "ANNA: b0.jpg#0 b1.jpg#0", "-: c0.jpg#0"}},
        {"two known too close", known({{"Anna", {print(axis(0))}}, {"Anne", {print(towards({0.99F}))}}}),
         {"-: a0.jpg#0 a1.jpg#0", "-: b0.jpg#0 b1.jpg#0", "-: c0.jpg#0"}},
    };
    // A name the user gave to someone else blocks a known name even in another case, so ANNA on b0
    // keeps Anna off the a faces. In the last case Anna scores 1.0 and Anne 0.99, too close to
    // choose between, so neither name is used.
    for (const auto &row : rows)
        EXPECT_EQ(described(PeopleGrouper::group(photos, row.edits)), row.people) << row.what;
}

TEST(PeopleGrouper, CloseClustersOfThreeOrMoreMerge)
{
    const struct
    {
        float similarity; // of the second cluster's faces to the first's
        QList<QList<int>> clusters;
    } rows[] = {
        {0.81F, {{0, 1, 2, 3, 4, 5}, {6, 7}}},
        {0.79F, {{0, 1, 2}, {3, 4, 5}, {6, 7}}},
    };
    for (const auto &row : rows) {
        // A similarity of 0.81 merges the two threes and 0.79 does not, so the limit lies between
        // them.
        const QList<float> near = towards({row.similarity});
        // The pair is as alike as can be, yet too small to merge.
        const QList<float> rows = PeopleGrouper::normalised({axis(0), axis(0), axis(0), near, near, near, axis(0), axis(0)});
        // The clusters hold row numbers into the flat list built above, which from there on hides
        // the table of cases; row still refers to the table.
        EXPECT_EQ(PeopleGrouper::mergeAlike({{0, 1, 2}, {3, 4, 5}, {6, 7}}, rows), row.clusters) << row.similarity;
    }
}

TEST(PeopleGrouper, NormalisedRowsAreUnitAndPadded)
{
    // Row n starts at n * 128. The first has length 5, giving 3/5 and 4/5, then zeros as padding.
    // The empty one becomes all zeros instead of being divided by a length of 0. The last is cut
    // to 128 numbers, but only after its length is taken over all 130.
    const QList<float> rows = PeopleGrouper::normalised({{3, 4}, {}, QList<float>(130, 1.0F)});
    ASSERT_EQ(rows.size(), 3 * 128);
    EXPECT_FLOAT_EQ(rows[0], 0.6F);
    EXPECT_FLOAT_EQ(rows[1], 0.8F);
    EXPECT_EQ(rows[2], 0.0F);
    EXPECT_EQ(rows[128], 0.0F);
    EXPECT_FLOAT_EQ(rows[256], 1.0F / std::sqrt(130.0F)) << "the length counts every number";
}

TEST(PeopleGrouper, TheSameFacesGiveTheSamePeopleWhateverTheHashOrder)
{
    // Sixty faces around four people, with seeded noise so propagation has work to do.
    SplitMix64 noise(7);
    // Each of the four axes gets 15 faces, and the noise adds less than 0.04 to each number. The
    // numbers in the names are padded to two digits, so the edits below can name p04 and p08,
    // which share axis 0 with p00.
    QList<PhotoFaces> photos;
    for (int index = 0; index < 60; ++index) {
        QList<float> values = axis(index % 4);
        for (float &value : values)
            value += float(noise.below(1000)) / 25000.0F;
        photos << photo(QStringLiteral("p%1.jpg").arg(index, 2, 10, QLatin1Char('0')), {faceOfKind(Kind::Seed, values)});
    }
    PeopleEdits edits;
    edits.notThis.insert("p04.jpg#0", "p00.jpg#0");
    edits.notThis.insert("p08.jpg#0", "p04.jpg#0");
    edits.names.insert("p01.jpg#0", "One");

    // The first result is made with a fixed hash seed and the later ones with a random seed, so
    // any step that leans on the order of a QHash can show up as a difference. The seed belongs to
    // the whole process, so the reset also gives later tests a random one again.
    QHashSeed::setDeterministicGlobalSeed();
    const QStringList first = described(PeopleGrouper::group(photos, edits));
    QHashSeed::resetRandomGlobalSeed();
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(described(PeopleGrouper::group(photos, edits)), first);
    EXPECT_GE(first.size(), 4);
}
