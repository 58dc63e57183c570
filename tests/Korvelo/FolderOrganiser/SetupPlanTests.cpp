#include "Korvelo/FolderOrganiser/Setup.h"

#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>

using Kind = FO::Step::Kind;

namespace {

QList<Kind> planKinds(const FolderPlan &plan)
{
    QList<Kind> read;
    for (const FolderPlan::Step &step : plan.steps)
        read.append(step.kind);
    return read;
}

FolderPlan planOf(const QList<Kind> &stepKinds)
{
    FolderPlan plan;
    for (const Kind kind : stepKinds)
        plan.steps.append(FolderPlan::Step{QUuid::createUuid(), kind, {}, 0, false});
    plan.parent = QStringLiteral("RAWS");
    plan.selectsName = QStringLiteral("Selects");
    plan.selectsAt = QStringLiteral("top");
    return plan;
}

} // namespace

TEST(OrganiserPlan, theRecommendedAnswersPlan)
{
    const FolderPlan plan = FO::Setup::recommended().folderPlan();
    EXPECT_EQ(planKinds(plan), (QList<Kind>{Kind::day, Kind::person, Kind::batch, Kind::camera}));
    for (const FolderPlan::Step &step : plan.steps)
        EXPECT_TRUE(step.name.isEmpty());
    EXPECT_EQ(plan.parent, "RAWS");
    EXPECT_EQ(plan.finals, "FINALS");
    EXPECT_EQ(plan.inside, (QMap<QString, QStringList>{{"finals", {"Live Requests", "Event Finals"}}}));
    EXPECT_EQ(plan.selectsName, "Selects");
    EXPECT_EQ(plan.selectsAt, plan.steps[2].key());
    EXPECT_TRUE(plan.selectsBy.isEmpty());
    EXPECT_FALSE(plan.backupTogether);
    EXPECT_TRUE(plan.names);
    EXPECT_TRUE(plan.topFolders.isEmpty());
}

TEST(OrganiserPlan, foldersAddedInsideGoWhereThePlanKeepsThem)
{
    FO::Setup answers = FO::Setup::bigConference();
    answers.custom = true;
    answers.inside = {
        {answers.extras[1].key(), {"Contracts"}},
        {"raws", {"Phones"}},
        {"finals", {}},
        {"live", {"Lost"}},
        {"extra:" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), {"Lost"}},
        {"add:finals:0", {"Lost"}},
    };
    const FolderPlan plan = answers.folderPlan();
    EXPECT_EQ(plan.topFolders, (QStringList{"Exports to sort", "Client's folders"}));
    EXPECT_EQ(plan.inside,
              (QMap<QString, QStringList>{
                  {"Client's folders", {"Main Stage", "Speaker Photos (ASAP)", "Meet & Greet", "Contracts"}},
                  {"parent", {"Phones"}},
              }));
    EXPECT_EQ(FO::Setup::fromPlan(plan).inside.value("raws"), QStringList{"Phones"});
}

TEST(OrganiserPlan, aPlanReadBackAsAPathway)
{
    FolderPlan plan = planOf({Kind::date, Kind::card, Kind::jpeg});
    plan.parent = QStringLiteral("  Originals ");
    plan.inside = {{plan.steps[1].key(), {"Phone"}}, {"selects", {"Album"}}, {"Elsewhere", {"Lost"}}};
    plan.selectsAt = plan.steps[1].key();
    plan.selectsBy = {"nothing"};
    plan.backupTogether = true;
    plan.names = false;

    const FO::Setup answers = FO::Setup::fromPlan(plan);
    EXPECT_TRUE(answers.custom);
    ASSERT_EQ(answers.steps.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(answers.steps[i].planStep(), plan.steps[i]);
    EXPECT_EQ(answers.words, (QMap<QString, QString>{{"raws", "  Originals "}, {"selects", "Selects"}}));
    EXPECT_EQ(answers.inside, (QMap<QString, QStringList>{{plan.steps[1].key(), {"Phone"}}, {"selects", {"Album"}}}));
    EXPECT_EQ(answers.backupMode, FO::Setup::BackupMode::together);
    EXPECT_FALSE(answers.names);
    EXPECT_TRUE(answers.parent);
    EXPECT_FALSE(answers.finals);
    EXPECT_TRUE(answers.selects);
    EXPECT_EQ(answers.kind, FO::Setup::Kind::simple);

    const FolderPlan again = answers.folderPlan();
    EXPECT_EQ(again.parent, "Originals");
    EXPECT_EQ(again.steps, plan.steps);
    EXPECT_EQ(again.selectsAt, plan.selectsAt);
    EXPECT_TRUE(again.selectsBy.isEmpty());
    EXPECT_EQ(again.inside, answers.inside);
    EXPECT_TRUE(again.backupTogether);

    plan.parent = QStringLiteral("   ");
    EXPECT_EQ(FO::Setup::fromPlan(plan).folderPlan().parent, "RAWS");
    plan.backupTogether = false;
    EXPECT_EQ(FO::Setup::fromPlan(plan).backupMode, FO::Setup::BackupMode::after);
}

TEST(OrganiserPlan, aPathwayWithoutItsParentFolder)
{
    FO::Setup answers = FO::Setup::blank();
    answers.steps = {FO::Step::made(Kind::batch)};
    answers.parent = false;
    const FolderPlan plan = answers.folderPlan();
    EXPECT_FALSE(plan.parent);
    const FO::Setup back = FO::Setup::fromPlan(plan);
    EXPECT_FALSE(back.parent);
    EXPECT_FALSE(back.words.contains("raws"));
}

TEST(OrganiserPlan, topFoldersOfOneNameShareTheirKids)
{
    FolderPlan plan = planOf({Kind::batch});
    plan.topFolders = {"Client", "Client"};
    plan.inside = {{"Client", {"A"}}};
    const FO::Setup answers = FO::Setup::fromPlan(plan);
    ASSERT_EQ(answers.extras.size(), 2);
    EXPECT_EQ(answers.extras[0].kids, QStringList{"A"});
    EXPECT_EQ(answers.extras[1].kids, QStringList{"A"});
    EXPECT_EQ(answers.extras[0].what, "your own folder");
    EXPECT_NE(answers.extras[0].id, answers.extras[1].id);
    EXPECT_EQ(answers.folderPlan().inside.value("Client"), (QStringList{"A", "A"}));
}
