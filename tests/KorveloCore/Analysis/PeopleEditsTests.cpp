/*
 * Checks the user's corrections to the grouping of people: names, merges, faces taken out and
 * known people, kept in one JSON file in the project folder. Faces are referred to as
 * "path#index", and an edit hangs on one face of a person, so it does not need the whole group.
 * Edits are changed in memory, written by save and read by load. A file of the wrong shape loads
 * as empty edits, and the next save puts it aside before writing.
 */
#include "KorveloCore/Analysis/PeopleEdits.h"

#include "KorveloCore/Analysis/StoredFace.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

PeopleGrouper::FaceRef faceOn(const QString &path, int index, float showScore)
{
    return {path, index, {0.1F, 0.1F, 0.2F, 0.2F}, showScore, 0.2F};
}

// Faces on a.jpg, b.jpg (the best) and c.jpg.
PeopleGrouper::Person anna()
{
    // The id names the face on a.jpg, while the highest score, 30, is on b.jpg. This lets the
    // tests see whether an edit used the id or the best face.
    return {"a.jpg#0", {faceOn("a.jpg", 0, 10), faceOn("b.jpg", 1, 30), faceOn("c.jpg", 0, 20)}, std::nullopt};
}

PeopleGrouper::Person ben()
{
    // With a single face, the id and the best face are the same, d.jpg#0.
    return {"d.jpg#0", {faceOn("d.jpg", 0, 5)}, QStringLiteral("Ben")};
}

class PeopleEditsTest : public testing::Test
{
protected:
    QString file() const { return QDir(project.path()).filePath(PeopleEdits::fileName); }
    QTemporaryDir project;
};

} // namespace

TEST_F(PeopleEditsTest, NoFileGivesEmptyEditsThatSaveWithoutKnownPeople)
{
    const PeopleEdits edits = PeopleEdits::load(project.path());
    EXPECT_EQ(edits, PeopleEdits{});
    EXPECT_FALSE(edits.known);
    edits.save(project.path());
    // Compared byte for byte: the known people are left out when there are none, while the other
    // three members are written even when empty.
    EXPECT_EQ(TestFiles::contents(file()), "{\n    \"merges\": [\n    ],\n    \"names\": {\n    },\n"
                                           "    \"notThis\": {\n    }\n}\n");
}

TEST_F(PeopleEditsTest, SavedEditsReadBackWithSortedKeys)
{
    PeopleEdits edits;
    // Inserted out of order on purpose; the file must list a.jpg#2 before z.jpg#0.
    edits.names.insert("z.jpg#0", "Zoe");
    edits.names.insert("a.jpg#2", "Al");
    edits.notThis.insert("m.jpg#1", "b.jpg#0");
    edits.merges << QStringList{"a.jpg#0", "d.jpg#0"};
    edits.known = QList<KnownPerson>{{"Carla", {"AAAA"}}};
    edits.save(project.path());

    EXPECT_EQ(PeopleEdits::load(project.path()), edits);
    const QByteArray bytes = TestFiles::contents(file());
    const QByteArray order[] = {"\"known\"", "\"fingerprints\"", "\"name\"", "\"merges\"", "\"names\"",
                                "\"a.jpg#2\"", "\"z.jpg#0\"", "\"notThis\""};
    // Each key must stand after the one before. A missing key gives -1 from indexOf, which is not
    // greater than any earlier position, so it fails as well.
    qsizetype last = -1;
    for (const QByteArray &key : order) {
        const qsizetype at = bytes.indexOf(key);
        EXPECT_GT(at, last) << key.constData();
        last = at;
    }
}

TEST_F(PeopleEditsTest, FilesOfTheWrongShapeLoadAsEmptyEdits)
{
    // A single flaw rejects the file as a whole: missing members, a number as a name, a number in
    // a merge, a known person without fingerprints, or no object at all.
    const QByteArray files[] = {
        R"({"names": {"a.jpg#0": "Anna"}})",
        R"({"names": {"a.jpg#0": 3}, "merges": [], "notThis": {}})",
        R"({"names": {}, "merges": [["a", 1]], "notThis": {}})",
        R"({"names": {}, "merges": [], "notThis": {}, "known": [{"name": "A"}]})",
        R"([1, 2])",
        "not json",
    };
    for (const QByteArray &bytes : files) {
        TestFiles::put(file(), bytes);
        EXPECT_EQ(PeopleEdits::load(project.path()), PeopleEdits{}) << bytes.constData();
    }
}

TEST_F(PeopleEditsTest, ADamagedFileIsKeptAsideBeforeTheNextSave)
{
    // Cut off before the end. The name in it is still legible, but nothing is salvaged, and after
    // the save Ben is the sole name.
    const QByteArray damaged = R"({"names": {"a.jpg#0": "Anna"}, "merges": [], "notThis": {)";
    TestFiles::put(file(), damaged);
    PeopleEdits edits = PeopleEdits::load(project.path());
    edits.name(ben(), "Ben");
    edits.save(project.path());

    // QDir::Hidden makes the search find the copy even if the file name begins with a dot.
    const QStringList aside = QDir(project.path()).entryList({PeopleEdits::fileName + ".damaged-*"}, QDir::Hidden | QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(TestFiles::contents(QDir(project.path()).filePath(aside[0])), damaged);
    EXPECT_EQ(PeopleEdits::load(project.path()).names, (QMap<QString, QString>{{"d.jpg#0", "Ben"}}));

    // By now the file on disk is well formed, so this save adds no second copy.
    edits.save(project.path());
    EXPECT_EQ(QDir(project.path()).entryList({PeopleEdits::fileName + ".damaged-*"}, QDir::Hidden | QDir::Files).size(), 1)
        << "a file that decodes is simply replaced";
}

TEST(PeopleEdits, NamingMergingAndTakingOut)
{
    PeopleEdits edits;
    edits.names.insert("a.jpg#0", "Old");
    // The old name hangs on another of Anna's faces, a.jpg#0. Naming removes it, trims the new
    // name and puts it on the best face, b.jpg#1. A name of spaces just removes the old one.
    edits.name(anna(), "  Anna Smith \n");
    EXPECT_EQ(edits.names, (QMap<QString, QString>{{"b.jpg#1", "Anna Smith"}}));
    edits.name(anna(), "   ");
    EXPECT_TRUE(edits.names.isEmpty());

    edits.merge(anna(), anna());
    EXPECT_EQ(edits, PeopleEdits{});
    // Merging a person with itself left nothing behind. Here Ben is passed first, yet the pair
    // lists a.jpg#0 before d.jpg#0, and his name is entered under Anna's best face.
    edits.merge(ben(), anna());
    EXPECT_EQ(edits.merges, QList<QStringList>{(QStringList{"a.jpg#0", "d.jpg#0"})});
    EXPECT_EQ(edits.names, (QMap<QString, QString>{{"b.jpg#1", "Ben"}})) << "the unnamed person takes the name";

    // Faces on a.jpg and c.jpg leave, and each is recorded against b.jpg#1, the face that stays.
    // The entry thus tells which person the face does not belong to.
    edits.takeOut(anna(), {"a.jpg", "c.jpg"});
    EXPECT_EQ(edits.notThis, (QMap<QString, QString>{{"a.jpg#0", "b.jpg#1"}, {"c.jpg#0", "b.jpg#1"}}));
    edits.takeOut(ben(), {"d.jpg"});
    EXPECT_EQ(edits.notThis.value("d.jpg#0"), "d.jpg#0") << "all faces out: the person's id anchors";
}

TEST(KnownPerson, EmbeddingsSkipFingerprintsOfTheWrongLength)
{
    // Both values are exact in binary, so equality can be asked for after encoding and decoding.
    QList<float> first(128, 0.5F);
    QList<float> third(128, -0.25F);
    // The middle fingerprint is proper Base64 but holds 200 bytes, so its length is what rules it
    // out. The others keep their order.
    const KnownPerson person{"Carla",
                             {StoredFace::encodeEmbedding(first), QString::fromLatin1(QByteArray(200, '\2').toBase64()),
                              StoredFace::encodeEmbedding(third)}};
    EXPECT_EQ(person.embeddings(), (QList<QList<float>>{first, third}));
}
