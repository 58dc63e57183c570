#include "Korvelo/FolderOrganiser/Step.h"

#include "tests/support/ImageFiles.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using Kind = FO::Step::Kind;

namespace {

FO::Step step(Kind kind, const QString &name = {}, int dateStyle = 0)
{
    FO::Step made = FO::Step::made(kind);
    made.name = name;
    made.dateStyle = dateStyle;
    return made;
}

} // namespace

TEST(OrganiserStep, wordKeepsAUsersNameAsTypedAndFallsBackOnBlanks)
{
    EXPECT_EQ(step(Kind::day, "   ").word(), "Day");
    EXPECT_EQ(step(Kind::day, "\t").word(), "Day");
    EXPECT_EQ(step(Kind::day, " Tag ").word(), " Tag ");
    EXPECT_EQ(step(Kind::rated).word(), "Rated in camera");
}

TEST(OrganiserStep, examplesOfBothSamples)
{
    const struct
    {
        FO::Step step;
        QString first;
        QString second;
    } cases[] = {
        {step(Kind::date), "2027-06-14", "2027-06-15"},
        {step(Kind::date, {}, 1), "14-06-2027", "15-06-2027"},
        {step(Kind::date, {}, 2), "14 June 2027", "15 June 2027"},
        {step(Kind::date, {}, 3), "2027-06", "2027-07"},
        {step(Kind::date, {}, 7), "2027", "2028"},
        {step(Kind::date, {}, -2), "2027-06-14", "2027-06-15"},
        {step(Kind::day), "Day 1 - 14th", "Day 2 - 15th"},
        {step(Kind::batch), "01 Keynote", "02 Break-out"},
        {step(Kind::camera, "Body"), "Body A (Z8 1123)", "Body B (Z9 0456)"},
        {step(Kind::card), "Card 1", "Card 2"},
        {step(Kind::locked), "Locked", "Locked"},
        {step(Kind::rated), "Rated in camera", "Rated in camera"},
        {step(Kind::jpeg, "Phone"), "Phone", "Phone"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.step.example(false), c.first) << c.step.dateStyle;
        EXPECT_EQ(c.step.example(true), c.second) << c.step.dateStyle;
    }
    const FO::Step person = step(Kind::person);
    EXPECT_FALSE(person.example(false).isEmpty());
    EXPECT_NE(person.example(false), person.example(true));
}

TEST(OrganiserStep, onlyTheThreeSplitKindsSplit)
{
    for (const Kind kind : FolderPlan::Step::allKinds()) {
        const bool split = kind == Kind::locked || kind == Kind::rated || kind == Kind::jpeg;
        EXPECT_EQ(step(kind).isSplit(), split) << FolderPlan::Step::toString(kind).toStdString();
        EXPECT_FALSE(FO::Step::title().value(kind).isEmpty());
        EXPECT_FALSE(FO::Step::detail().value(kind).isEmpty());
        EXPECT_FALSE(FO::Step::icon().value(kind).isEmpty());
    }
    EXPECT_EQ(FO::Step::detail().value(Kind::day), QString::fromUtf8("Day 1, Day 2\u2026 worked out from capture time"));
}

TEST(OrganiserStep, jsonRoundTripsAndRejectsWrongShapes)
{
    FO::Step rated = step(Kind::rated, "Stars");
    rated.perStar = true;
    const QJsonObject json = rated.toJson();
    EXPECT_EQ(json.value("id").toString(), rated.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(json.keys().size(), 5);
    EXPECT_EQ(FO::Step::fromJson(json), rated);
    EXPECT_EQ(rated.key(), "step:" + rated.id.toString(QUuid::WithoutBraces).toUpper());

    const auto changed = [&](const char *key, const QJsonValue &value) {
        QJsonObject edited = json;
        if (value.isUndefined())
            edited.remove(key);
        else
            edited.insert(key, value);
        return edited;
    };
    const QJsonObject unreadable[] = {
        changed("kind", "video"),
        changed("perStar", QJsonValue::Undefined),
        changed("id", "not-an-id"),
        changed("id", "{" + rated.id.toString(QUuid::WithoutBraces) + "}"),
        changed("dateStyle", "2"),
        changed("name", QJsonValue::Null),
    };
    for (const QJsonObject &bad : unreadable)
        EXPECT_FALSE(FO::Step::fromJson(bad)) << QJsonDocument(bad).toJson().toStdString();
    EXPECT_FALSE(FO::Step::fromJson(QJsonValue("day")));
    EXPECT_TRUE(FO::Step::fromJson(changed("later", true)));
}
