/*
 * Checks the stored form of a FolderPlan and the rules for its names. The JSON tests send plans
 * through fromJson and toJson: missing values become defaults, damaged ones throw, and a written
 * plan reads back unchanged. The step tests fix the spelling of kinds and keys, which stored plans
 * depend on. The remaining tests cover safe(), which turns free text into one folder name.
 */
#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using Kind = FolderPlan::Step::Kind;

// Uses a fixed id, unlike a random one, so that the written JSON can be compared as text. Steps
// made with the default id share it, and with the same kind and name they are equal.
FolderPlan::Step stepWithId(Kind kind, const QString &name = {}, const char *id = "6F9619FF-8B86-D011-B42D-00C04FC964FF")
{
    return FolderPlan::Step{QUuid::fromString(QLatin1String(id)), kind, name, 2, true};
}

// Text that isn't valid JSON gives an empty object here, which reads as a plan of defaults. A
// typing error in a row of RefusesDamagedSteps therefore shows up as a missing exception.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// QJsonObject keeps its keys sorted and the compact form has no blanks, so equal plans give equal
// bytes.
QByteArray written(const FolderPlan &plan)
{
    return QJsonDocument(plan.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

// At the top level a null counts as a missing key. Inside a step it doesn't: RefusesDamagedSteps
// expects a null name to throw.
TEST(FolderPlanJson, EmptyObjectAndNullsReadAsDefaults)
{
    for (const char *json : {"{}", R"({"steps":null,"parent":null,"finals":null,"topFolders":null,"inside":null,
                                      "selectsName":null,"selectsAt":null,"selectsBy":null,"names":null,
                                      "backupTogether":null})"}) {
        SCOPED_TRACE(json);
        const FolderPlan plan = FolderPlan::fromJson(parse(json));
        EXPECT_TRUE(plan.steps.isEmpty());
        // Parent and finals stay unset instead of becoming empty texts, so a plan without such a
        // folder can be told from one with an empty name.
        EXPECT_FALSE(plan.parent);
        EXPECT_FALSE(plan.finals);
        EXPECT_TRUE(plan.topFolders.isEmpty());
        EXPECT_TRUE(plan.inside.isEmpty());
        // The default applies to a missing name. An empty one that was stored stays empty, as the
        // round trip below shows.
        EXPECT_EQ(plan.selectsName, "Selects");
        EXPECT_EQ(plan.selectsAt, "top");
        EXPECT_TRUE(plan.selectsBy.isEmpty());
        EXPECT_TRUE(plan.names);
        EXPECT_FALSE(plan.backupTogether);
    }
}

// Stored plans are compared as bytes, so renaming a key, changing a default or altering the case
// of an id fails here.
TEST(FolderPlanJson, WritesTheExactKeysAndReadsBackByteForByte)
{
    FolderPlan plan{.steps = {stepWithId(Kind::date), stepWithId(Kind::rated, QStringLiteral("Stars"), "00000000-0000-0000-0000-00000000000a")},
                    .parent = QStringLiteral("RAWS"),
                    .topFolders = {QStringLiteral("Admin")},
                    .inside = {{QStringLiteral("Admin"), {QStringLiteral("Contracts")}}},
                    .selectsName = QString(),
                    .selectsAt = QStringLiteral("top"),
                    .selectsBy = {QStringLiteral("step:6F9619FF-8B86-D011-B42D-00C04FC964FF")}};
    plan.names = false;

    // The id given as "...0a" is written with a capital A. Finals is unset and its key is left
    // out, while the empty selectsName is written as "".
    const QByteArray expected =
        R"({"backupTogether":false,"inside":{"Admin":["Contracts"]},"names":false,"parent":"RAWS",)"
        R"("selectsAt":"top","selectsBy":["step:6F9619FF-8B86-D011-B42D-00C04FC964FF"],"selectsName":"",)"
        R"("steps":[{"dateStyle":2,"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"date","name":"","perStar":true},)"
        R"({"dateStyle":2,"id":"00000000-0000-0000-0000-00000000000A","kind":"rated","name":"Stars","perStar":true}],)"
        R"("topFolders":["Admin"]})";
    EXPECT_EQ(written(plan), expected);

    const FolderPlan readBack = FolderPlan::fromJson(QJsonDocument::fromJson(expected).object());
    EXPECT_EQ(readBack, plan);
    EXPECT_EQ(written(readBack), expected);

    // The first round left finals unset and backupTogether false, so this round covers the values
    // that would otherwise go untested.
    plan.finals = QStringLiteral("FINALS");
    plan.backupTogether = true;
    EXPECT_EQ(FolderPlan::fromJson(plan.toJson()), plan);
}

// Damaged values are refused, not repaired: a style of 2.5 isn't cut to 2, and a perStar of 1
// isn't taken as true. A step must also hold all of its fields, so leaving out perStar is enough
// to throw.
TEST(FolderPlanJson, RefusesDamagedSteps)
{
    const struct
    {
        const char *name;
        const char *json;
    } rows[] = {
        {"unknown kind", R"({"steps":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"video","name":"","dateStyle":0,"perStar":false}]})"},
        {"kind in capitals", R"({"steps":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"Date","name":"","dateStyle":0,"perStar":false}]})"},
        {"no perStar", R"({"steps":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"date","name":"","dateStyle":0}]})"},
        {"null name", R"({"steps":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"date","name":null,"dateStyle":0,"perStar":false}]})"},
        {"fractional style", R"({"steps":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"date","name":"","dateStyle":2.5,"perStar":false}]})"},
        {"perStar as number", R"({"steps":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"date","name":"","dateStyle":0,"perStar":1}]})"},
        {"id in braces", R"({"steps":[{"id":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}","kind":"date","name":"","dateStyle":0,"perStar":false}]})"},
        {"names as text", R"({"names":"yes"})"},
        {"inside holding a text", R"({"inside":{"parent":"Video"}})"},
        {"steps as object", R"({"steps":{}})"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // QUuid itself accepts an id in braces, so the reader has to refuse that form on its own.
        // Otherwise the same plan could be stored in two spellings.
        EXPECT_THROW(FolderPlan::fromJson(parse(row.json)), FolderPlan::ReadError);
    }
}

TEST(FolderPlanStep, KindsKeysAndEquality)
{
    QStringList raw;
    for (const Kind kind : FolderPlan::Step::allKinds()) {
        raw << FolderPlan::Step::toString(kind);
        EXPECT_EQ(FolderPlan::Step::kindFromString(raw.last()), kind);
        EXPECT_EQ(stepWithId(kind).isSplit(), kind == Kind::locked || kind == Kind::rated || kind == Kind::jpeg);
    }
    // The joined text fixes both the spelling and the order of allKinds(), so adding or moving a
    // kind has to change this line.
    EXPECT_EQ(raw.join(','), "date,day,batch,person,camera,card,locked,rated,jpeg");
    EXPECT_FALSE(FolderPlan::Step::kindFromString(QStringLiteral("video")));
    EXPECT_EQ(FolderPlan::Step::defaultName().size(), 9);

    EXPECT_EQ(stepWithId(Kind::day, {}, "00000000-0000-0000-0000-000000000000").key(),
              "step:00000000-0000-0000-0000-000000000000");
    // The key is in capitals whatever the case of the id it was read from. Places and inside
    // entries refer to steps by this text, and a key in another case wouldn't match.
    EXPECT_EQ(stepWithId(Kind::day, {}, "6f9619ff-8b86-d011-b42d-00c04fc964ff").key(),
              "step:6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // The two steps differ in their ids alone, which is enough to make them unequal.
    EXPECT_NE(stepWithId(Kind::day), stepWithId(Kind::day, {}, "00000000-0000-0000-0000-000000000001"));
}

// word() gives the step's name after cleaning, or the standard word of its kind when nothing is
// left. The wide blank U+3000 counts as blank too, and ".." leaves nothing, so a card step falls
// back to "Card".
TEST(FolderPlanStep, Words)
{
    const struct
    {
        const char *name;
        Kind kind;
        QString stepName;
        QString word;
    } rows[] = {
        {"empty person", Kind::person, QString(), QStringLiteral("Photographer")},
        {"blanks and tabs", Kind::person, QStringLiteral(" \t \u3000"), QStringLiteral("Photographer")},
        {"unnamed rated", Kind::rated, QString(), QStringLiteral("Rated in camera")},
        {"slash and colon", Kind::day, QStringLiteral(" Day/Night: 2 "), QStringLiteral("Day-Night- 2")},
        {"only dots", Kind::card, QStringLiteral(".."), QStringLiteral("Card")},
        {"hidden name", Kind::locked, QStringLiteral(".Protected"), QStringLiteral("Protected")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stepWithId(row.kind, row.stepName).word(), row.word);
    }
}

// The text is cut at slashes and colons, pieces of only dots and blanks are dropped, and the rest
// is joined with "-". In " . /x/:y/ " the pieces left are "x" and "y", which gives "x-y".
TEST(FolderPlanSafe, CleansFolderNames)
{
    const struct
    {
        const char *name;
        QString text;
        // Control characters vanish without leaving a blank, so "a\tb" becomes "ab". Leading dots
        // go but trailing ones stay, and a decomposed accent isn't recomposed. When nothing is
        // left the result is "Untitled", so it is never an empty name.
        QString safe;
    } rows[] = {
        {"slash and colon", QStringLiteral("a/b:c"), QStringLiteral("a-b-c")},
        {"outer spaces", QStringLiteral(" \t\u00A0Gala\u2003 "), QStringLiteral("Gala")},
        {"inner spaces kept", QStringLiteral("Spring  Gala"), QStringLiteral("Spring  Gala")},
        {"only blanks", QStringLiteral("   "), QStringLiteral("Untitled")},
        {"dot", QStringLiteral("."), QStringLiteral("Untitled")},
        {"dot dot", QStringLiteral(".."), QStringLiteral("Untitled")},
        {"nothing left", QStringLiteral("\u0000\n\u2028"), QStringLiteral("Untitled")},
        {"dot dot slash", QStringLiteral("../x"), QStringLiteral("x")},
        {"pieces of points and blanks", QStringLiteral(" . /x/:y/ "), QStringLiteral("x-y")},
        {"blanks around a separator kept", QStringLiteral("Meet: Greet / Gala"), QStringLiteral("Meet- Greet - Gala")},
        {"only separators", QStringLiteral("/:/"), QStringLiteral("Untitled")},
        {"hidden", QStringLiteral(".RAWS"), QStringLiteral("RAWS")},
        {"hidden after blank", QStringLiteral(" . .RAWS"), QStringLiteral("RAWS")},
        {"inner and outer dots", QStringLiteral("v1.2."), QStringLiteral("v1.2.")},
        {"line breaks", QStringLiteral("Day 2\n"), QStringLiteral("Day 2")},
        {"control inside", QStringLiteral("Ca\u0000rd\u0007 3\u001B\u007F\u0085"), QStringLiteral("Card 3")},
        {"tab inside", QStringLiteral("a\tb"), QStringLiteral("ab")},
        {"decomposed kept", QStringLiteral("Jose\u0301"), QStringLiteral("Jose\u0301")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FolderPlan::safe(row.text), row.safe);
    }
}

// The limit counts UTF-8 bytes, not characters, and the cut moves back to the last whole character
// that fits.
TEST(FolderPlanSafe, KeepsNamesWithin255BytesBetweenCharacters)
{
    EXPECT_EQ(FolderPlan::safe(QString(255, QLatin1Char('a'))).size(), 255);
    EXPECT_EQ(FolderPlan::safe(QString(300, QLatin1Char('a'))).size(), 255);

    const QString accents = FolderPlan::safe(QString(200, QChar(0x00E9)));
    // Each accented letter takes two bytes: 127 of them make 254, and one more would need 256.
    EXPECT_EQ(accents.toUtf8().size(), 254);

    // A family emoji is one character of 25 bytes; the cut never splits it.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // The 240 letters and one family make 265 bytes, so the first emoji already goes over and is
    // dropped whole, although 15 bytes remain free.
    const QString cut = FolderPlan::safe(QString(240, QLatin1Char('x')) + family + family);
    EXPECT_EQ(cut, QString(240, QLatin1Char('x')));

    // The cut at 255 bytes falls right after the blank, which is then trimmed, leaving 254.
    const QString spaced = FolderPlan::safe(QString(254, QLatin1Char('x')) + QStringLiteral(" yz"));
    EXPECT_EQ(spaced, QString(254, QLatin1Char('x')));
}
