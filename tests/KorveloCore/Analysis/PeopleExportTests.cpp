/*
 * Checks how a list of named people with their face fingerprints is made from grouped people, goes
 * through JSON and takes in an imported list. Project builds both inputs of make: each call of
 * person() returns a person and also adds that person's photos to the shared map. So the people
 * have to be built before the map is handed over.
 */
#include "KorveloCore/Analysis/PeopleExport.h"

#include <gtest/gtest.h>

namespace {

// A fingerprint that names its face, so the test can see which faces were kept.
QString print(int number)
{
    return StoredFace::encodeEmbedding(QList<float>(128, float(number)));
}

// A photo per face; face `number` has show score `number` and fingerprint print(number).
struct Project
{
    QHash<QString, PhotoFaces> photos;

    PeopleGrouper::Person person(const char *name, QList<int> numbers, bool withEmbedding = true)
    {
        PeopleGrouper::Person person;
        if (name)
            person.name = QString::fromUtf8(name);
        for (const int number : numbers) {
            const QString path = QStringLiteral("%1 %2.jpg").arg(name ? name : "nobody").arg(number);
            StoredFace face;
            if (withEmbedding)
                face.e = print(number);
            // The face sits at index 1 behind an empty one, so a lookup at the wrong index finds
            // no fingerprint.
            photos.insert(path, PhotoFaces{path, 1, 1, 100, 100, {StoredFace(), face}, std::nullopt});
            person.faces << PeopleGrouper::FaceRef{path, 1, {}, float(number), 0};
        }
        person.id = person.faces.value(0).key();
        return person;
    }
};

QStringList prints(QList<int> numbers)
{
    QStringList texts;
    for (const int number : numbers)
        texts << print(number);
    return texts;
}

QList<int> range(int from, int to)
{
    QList<int> numbers;
    for (int number = from; number <= to; ++number)
        numbers << number;
    return numbers;
}

} // namespace

TEST(PeopleExport, MakeKeepsTheBestFingerprintsOfEachNamedPerson)
{
    Project project;
    QList<PeopleGrouper::Person> people{
        project.person("many", range(1, 20)),
        project.person("few", {3, 1, 2}),
        project.person("Twin", {5}),
        project.person("Twin ", {7, 4}),
        project.person("bare", {9}, false),
        project.person(nullptr, {11}),
        project.person("   ", {12}),
    };
    PeopleGrouper::Person stray = project.person("stray", {13});
    // The photo holds faces 0 and 1, so index 2 points past its end and stray has no fingerprint
    // to give.
    stray.faces[0].index = 2;
    people << stray;

    // Spaces around a name do not count, so the two Twins become one person with 7, 5 and 4, best
    // score first. The limit of 8 cuts many to 20 down to 13. People with a blank name or no
    // fingerprint drop out. Capitals sort before small letters here, so Twin precedes few.
    const PeopleExport file = PeopleExport::make(people, project.photos, 8);
    EXPECT_EQ(file.people, (QList<KnownPerson>{{"Twin", prints({7, 5, 4})},
                                               {"few", prints({3, 2, 1})},
                                               {"many", prints({20, 19, 18, 17, 16, 15, 14, 13})}}));

    // A limit of 0 still lists the three people, without fingerprints; bare and stray stay out, as
    // they had none to begin with.
    const PeopleExport none = PeopleExport::make(people, project.photos, 0);
    EXPECT_EQ(none.people, (QList<KnownPerson>{{"Twin", {}}, {"few", {}}, {"many", {}}}));
}

TEST(PeopleExport, ReadsBackAndRejectsFilesOfTheWrongShape)
{
    const PeopleExport file{"Korvelo", 1, {{"Anna", {print(1)}}}};
    const QByteArray bytes = file.toJson();
    EXPECT_LT(bytes.indexOf("\"app\""), bytes.indexOf("\"people\""));
    EXPECT_LT(bytes.indexOf("\"people\""), bytes.indexOf("\"version\""));
    const auto read = PeopleExport::fromJson(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->people, file.people);

    // In turn: no version, an app that is not text, a fingerprint that is a number, and an array
    // at the top.
    for (const QByteArray bad : {QByteArray(R"({"app": "Korvelo", "people": []})"),
                                 QByteArray(R"({"app": 1, "version": 1, "people": []})"),
                                 QByteArray(R"({"app": "K", "version": 1, "people": [{"name": "A", "fingerprints": [1]}]})"),
                                 QByteArray("[]")})
        EXPECT_FALSE(PeopleExport::fromJson(bad)) << bad.constData();
}

TEST(PeopleExport, MergedReplacesNamesWhateverTheirCase)
{
    const QList<KnownPerson> known{{"anna Smith", {print(1)}}, {"Carl", {print(2)}}, {"bob", {}}};
    const QList<KnownPerson> imported{{"ANNA SMITH", {print(3)}}, {"Bea", {}}};
    // The imported entry replaces the known one whole: its spelling and print 3 stay, print 1 is
    // dropped. This order ignores case, so bob stands before Carl.
    EXPECT_EQ(PeopleExport::merged(known, imported),
              (QList<KnownPerson>{{"ANNA SMITH", {print(3)}}, {"Bea", {}}, {"bob", {}}, {"Carl", {print(2)}}}));
    EXPECT_EQ(PeopleExport::merged(std::nullopt, imported), (QList<KnownPerson>{imported[0], imported[1]}));
}
