#include "Korvelo/FolderOrganiser/Setup.h"

#include "tests/support/ImageFiles.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>


namespace {

// Answers with something in every field, so a round trip has all of them to lose.
FO::Setup everythingSet()
{
    FO::Setup answers = FO::Setup::bigConference();
    answers.kind = FO::Setup::Kind::wedding;
    answers.cards = FO::Setup::Cards::mix;
    answers.backupMode = FO::Setup::BackupMode::none;
    answers.words = {{"raws", "Originals"}};
    answers.selectsAt = "top";
    answers.selectsBy = {"day"};
    answers.removed = {"live"};
    answers.inside = {{"finals", {"Prints"}}};
    answers.custom = true;
    answers.steps = {FO::Step::made(FO::Step::Kind::card)};
    answers.parent = false;
    return answers;
}

} // namespace

TEST(OrganiserSetup, wordTrimsTheStoredNameAndFallsBack)
{
    FO::Setup answers;
    EXPECT_EQ(answers.word("raws"), "RAWS");
    answers.words["raws"] = "  Originals\t";
    EXPECT_EQ(answers.word("raws"), "Originals");
    answers.words["raws"] = "   ";
    EXPECT_EQ(answers.word("raws"), "RAWS");
    EXPECT_EQ(answers.word("top"), "top");
    EXPECT_EQ(answers.word("extra:ABC"), "extra:ABC");
}

TEST(OrganiserSetup, addedFolderKeys)
{
    const struct
    {
        QString key;
        std::optional<std::pair<QString, int>> read;
    } cases[] = {
        {"add:finals:2", std::pair{QString("finals"), 2}},
        {"add:a:b:3", std::pair{QString("a:b"), 3}},
        {"add:finals:-1", std::pair{QString("finals"), -1}},
        {"add:finals:", std::nullopt},
        {"add:finals:x", std::nullopt},
        {"add:finals", std::nullopt},
        {"finals", std::nullopt},
        {"extra:" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FO::Setup::added(c.key), c.read) << c.key.toStdString();
}

TEST(OrganiserSetup, builtInAnswers)
{
    EXPECT_EQ(FO::Setup::recommended(), FO::Setup());
    FO::Setup conference = FO::Setup::bigConference();
    EXPECT_EQ(conference.days, 5);
    ASSERT_EQ(conference.extras.size(), 2);
    EXPECT_EQ(conference.extras[0].name, "Exports to sort");
    EXPECT_FALSE(conference.extras[0].backup);
    EXPECT_EQ(conference.extras[1].kids, (QStringList{"Main Stage", "Speaker Photos (ASAP)", "Meet & Greet"}));
    EXPECT_EQ(FO::Setup::bigConference(), conference) << "made once";
    conference.days = 2;
    conference.extras.clear();
    EXPECT_EQ(conference, FO::Setup());
    EXPECT_TRUE(FO::Setup::blank().custom);
    EXPECT_EQ(FO::Setup::blank().kind, FO::Setup::Kind::simple);
}

TEST(OrganiserSetup, daysAreHeldToOneToFourteen)
{
    for (const auto &[days, count] : {std::pair{0, 1}, {-3, 1}, {1, 1}, {5, 5}, {14, 14}, {15, 14}, {1000000000, 14}}) {
        FO::Setup answers;
        answers.days = days;
        EXPECT_EQ(answers.dayCount(), count) << days;
    }
}

TEST(OrganiserSetup, jsonRoundTripKeepsEveryFieldAndId)
{
    for (const FO::Setup &answers : {FO::Setup(), FO::Setup::bigConference(), FO::Setup::blank(), everythingSet()}) {
        const QJsonObject json = answers.toJson();
        EXPECT_EQ(json.keys().size(), 21);
        const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
        EXPECT_EQ(FO::Setup::fromJson(QJsonDocument::fromJson(bytes).object()), answers) << bytes.toStdString();
    }
    const QJsonObject extra = FO::Setup::bigConference().toJson().value("extras").toArray().first().toObject();
    EXPECT_EQ(extra.value("id").toString(), FO::Setup::bigConference().extras[0].id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(OrganiserSetup, jsonOfAnyWrongShapeReadsAsNothing)
{
    const QJsonObject good = everythingSet().toJson();
    for (const QString &key : good.keys()) {
        QJsonObject missing = good;
        missing.remove(key);
        EXPECT_FALSE(FO::Setup::fromJson(missing)) << "without " << key.toStdString();
    }

    const auto changed = [&](const QString &key, const QJsonValue &value) {
        QJsonObject edited = good;
        edited.insert(key, value);
        return edited;
    };
    QJsonObject extraWithoutKids = good.value("extras").toArray().first().toObject();
    extraWithoutKids.remove("kids");
    QJsonObject extraWithBadId = good.value("extras").toArray().first().toObject();
    extraWithBadId.insert("id", "1234");
    QJsonObject stepOfUnknownKind = good.value("steps").toArray().first().toObject();
    stepOfUnknownKind.insert("kind", "party");
    const QJsonObject unreadable[] = {
        changed("kind", "party"),
        changed("days", "2"),
        changed("days", 2.5),
        changed("team", 1),
        changed("cards", "Cards"),
        changed("backupMode", QJsonValue::Null),
        changed("words", QJsonArray{"raws"}),
        changed("words", QJsonObject{{"raws", 3}}),
        changed("inside", QJsonObject{{"finals", "Prints"}}),
        changed("selectsBy", QJsonArray{1}),
        changed("removed", "live"),
        changed("extras", QJsonArray{extraWithoutKids}),
        changed("extras", QJsonArray{extraWithBadId}),
        changed("extras", QJsonArray{"Exports"}),
        changed("steps", QJsonArray{stepOfUnknownKind}),
        changed("steps", QJsonObject{}),
    };
    for (const QJsonObject &bad : unreadable)
        EXPECT_FALSE(FO::Setup::fromJson(bad)) << QJsonDocument(bad).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_FALSE(FO::Setup::fromJson(QJsonArray{good}));
    EXPECT_FALSE(FO::Setup::fromJson(QJsonValue("answers")));

    ASSERT_TRUE(FO::Setup::fromJson(good));
    EXPECT_EQ(FO::Setup::fromJson(changed("later", true)), FO::Setup::fromJson(good));
    EXPECT_TRUE(FO::Setup::fromJson(changed("days", -3)));
}
