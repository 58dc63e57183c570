#include "Korvelo/FolderOrganiser/Setup.h"

#include "tests/Korvelo/FolderOrganiser/Pathway.h"
#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>

using Kind = FO::Step::Kind;

namespace {

FO::Setup with(const std::function<void(FO::Setup &)> &change)
{
    FO::Setup answers;
    change(answers);
    return answers;
}

QStringList keys(const QList<FO::Setup::Choice> &choices)
{
    QStringList read;
    for (const FO::Setup::Choice &choice : choices)
        read.append(choice.key);
    return read;
}

QStringList labels(const QList<FO::Setup::Choice> &choices)
{
    QStringList read;
    for (const FO::Setup::Choice &choice : choices)
        read.append(choice.label);
    return read;
}

QList<Kind> kinds(const FO::Setup &answers)
{
    QList<Kind> read;
    for (const FO::Step &step : answers.steps)
        read.append(step.kind);
    return read;
}

} // namespace

TEST(OrganiserEditing, chainsOfLevels)
{
    const FO::Setup custom = pathway({Kind::date, Kind::jpeg, Kind::card});
    const struct
    {
        FO::Setup answers;
        QStringList chain;
    } cases[] = {
        {FO::Setup(), {"day", "person", "batch", "camera"}},
        {with([](FO::Setup &s) { s.days = 1; }), {"person", "batch", "camera"}},
        {with([](FO::Setup &s) { s.days = 0; }), {"person", "batch", "camera"}},
        {with([](FO::Setup &s) { s.days = 1000000000; }), {"day", "person", "batch", "camera"}},
        {with([](FO::Setup &s) { s.team = false; }), {"day", "batch", "camera"}},
        {with([](FO::Setup &s) { s.perDay = false; s.perCamera = false; }), {"person", "batch"}},
        {with([](FO::Setup &s) { s.kind = FO::Setup::Kind::wedding; }), {"wedding", "day", "card"}},
        {with([](FO::Setup &s) { s.kind = FO::Setup::Kind::wedding; s.days = 1; }), {"wedding", "card"}},
        {custom, {custom.steps[0].key(), custom.steps[2].key()}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.answers.chain(), c.chain) << c.chain.join(',').toStdString();
}

TEST(OrganiserEditing, selectsPlacesAndSorts)
{
    const FO::Setup answers;
    EXPECT_EQ(labels(answers.selectsPlaces()), (QStringList{"In each batch", "In each photographer's folder",
                                                            "In each day", "Once, at the top of the project"}));
    const struct
    {
        QString selectsAt;
        QString place;
        QStringList sortLabels;
    } cases[] = {
        {"", "batch", {"Camera"}},
        {"wedding", "batch", {"Camera"}},
        {"top", "top", {"Day", "Photographer", "Batch", "Camera"}},
        {"day", "day", {"Photographer", "Batch", "Camera"}},
        {"person", "person", {"Batch", "Camera"}},
    };
    for (const auto &c : cases) {
        const FO::Setup placed = with([&](FO::Setup &s) { s.selectsAt = c.selectsAt; });
        EXPECT_EQ(placed.selectsPlace(), c.place) << c.selectsAt.toStdString();
        EXPECT_EQ(labels(placed.selectsSortChoices()), c.sortLabels) << c.selectsAt.toStdString();
    }
    const FO::Setup sorted = with([](FO::Setup &s) {
        s.selectsAt = "top";
        s.selectsBy = {"camera", "wedding"};
    });
    EXPECT_EQ(sorted.selectsSort(), QStringList{"camera"});

    const FO::Setup wedding = with([](FO::Setup &s) { s.kind = FO::Setup::Kind::wedding; });
    EXPECT_EQ(keys(wedding.selectsPlaces()), (QStringList{"wedding", "card", "top"}));

    FO::Setup custom = pathway({Kind::person, Kind::rated, Kind::camera});
    EXPECT_EQ(labels(custom.selectsPlaces()),
              (QStringList{"In each photographer", "In each camera", "Once, at the top of the project"}));
    custom.selectsAt = "top";
    EXPECT_EQ(labels(custom.selectsSortChoices()), (QStringList{"Photographer", "Camera"}));
    custom.selectsAt = custom.steps[0].key();
    custom.remove(custom.steps[0].key());
    EXPECT_EQ(custom.selectsPlace(), custom.steps[1].key()) << "a removed step's place falls back to the first";
}

TEST(OrganiserEditing, fixedNamesAndFoldersThatStay)
{
    const FO::Setup standard;
    EXPECT_FALSE(standard.canRename("wedding"));
    EXPECT_EQ(standard.whyFixed("wedding"), "Named from the project: the date and the couple");
    EXPECT_TRUE(standard.canRename("card"));
    EXPECT_FALSE(standard.canRename("batch"));
    EXPECT_EQ(standard.whyFixed("batch"), "Named on the Ingest screen as cards come in");
    EXPECT_FALSE(standard.canRemove("raws"));
    for (const char *key : {"batch", "wedding", "card"})
        EXPECT_FALSE(standard.canRemove(key)) << key;
    EXPECT_TRUE(standard.canRemove("live"));

    FO::Setup custom = pathway({Kind::person, Kind::date, Kind::batch, Kind::camera});
    const struct
    {
        int step;
        bool canRename;
        QString why;
    } steps[] = {
        {0, false, "Named from each camera's serial number"},
        {1, false, "Named from the capture date"},
        {2, false, "Named on the Ingest screen as cards come in"},
        {3, true, "Named from each camera's serial number"},
    };
    for (const auto &c : steps) {
        EXPECT_EQ(custom.canRename(custom.steps[c.step].key()), c.canRename) << c.step;
        EXPECT_EQ(custom.whyFixed(custom.steps[c.step].key()), c.why) << c.step;
        EXPECT_TRUE(custom.canRemove(custom.steps[c.step].key()));
    }
    EXPECT_TRUE(custom.canRemove("raws"));
    custom.remove("raws");
    EXPECT_FALSE(custom.parent);
}

// A name typed into a row and a line pasted into the client's folders are one text
// cleaned by one rule, stored as ingest will make the folder.
TEST(OrganiserEditing, renameAndPasteCleanNamesAsFoldersAreMade)
{
    const struct
    {
        QString typed;
        QString stored; // empty: nothing changes, and the pasted line goes
    } cases[] = {
        {" Originals/2027 ", "Originals-2027"},
        {"Day: one", "Day- one"},
        {"Meet: Greet", "Meet- Greet"},
        {"Ceremony / Party", "Ceremony - Party"},
        {"../x", "x"},
        {"x/..", "x"},
        {"a//b:c", "a-b-c"},
        {"../../etc/./.ssh", "etc-.ssh"}, // a point inside a name hides nothing
        {"   ", ""},
        {"..", ""},
        {".", ""},
        {"/", ""},
        {"../", ""},
        {"\t.hidden", "hidden"},
        {"Line\u2028break\x01", "Linebreak"},
        {QString(300, QChar('a')), QString(255, QChar('a'))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        FO::Setup answers;
        answers.rename("raws", c.typed);
        EXPECT_EQ(answers.words.value("raws"), c.stored);
        answers.inside["finals"] = {"Prints"};
        answers.rename("add:finals:0", c.typed);
        EXPECT_EQ(answers.inside["finals"][0], c.stored.isEmpty() ? "Prints" : c.stored);
        EXPECT_EQ(FO::Setup::pastedNames(c.typed), c.stored.isEmpty() ? QStringList() : QStringList{c.stored});
    }
}

TEST(OrganiserEditing, renameReachesTheFolderTheKeyNames)
{
    FO::Setup answers = FO::Setup::bigConference();
    answers.rename(answers.extras[0].key(), "Edits");
    EXPECT_EQ(answers.extras[0].name, "Edits");
    EXPECT_TRUE(answers.words.isEmpty());

    answers.steps = {FO::Step::made(Kind::camera)};
    answers.rename(answers.steps[0].key(), "Body");
    EXPECT_EQ(answers.steps[0].name, "Body");
    EXPECT_EQ(answers.renameValue(answers.steps[0].key(), "shown"), "Body");

    answers.inside["finals"] = {"Prints"};
    for (const QString outOfRange : {"add:finals:-1", "add:finals:1", "add:raws:0"}) {
        const FO::Setup before = answers;
        answers.rename(outOfRange, "Lost");
        EXPECT_EQ(answers, before) << outOfRange.toStdString();
        EXPECT_EQ(answers.renameValue(outOfRange, "shown"), "shown");
    }
    EXPECT_EQ(answers.renameValue("add:finals:0", "shown"), "Prints");
    EXPECT_EQ(answers.renameValue(answers.extras[1].key(), "shown"), "shown");
    EXPECT_EQ(answers.renameValue("raws", "shown"), "RAWS");
}

TEST(OrganiserEditing, addAndRemoveFolders)
{
    FO::Setup answers;
    EXPECT_EQ(answers.addInside("finals"), "add:finals:0");
    EXPECT_EQ(answers.addInside("finals"), "add:finals:1");
    EXPECT_EQ(answers.inside["finals"], (QStringList{"New Folder", "New Folder"}));
    answers.rename("add:finals:1", "Second");
    answers.remove("add:finals:0");
    EXPECT_EQ(answers.inside["finals"], QStringList{"Second"});
    for (const QString outOfRange : {"add:finals:-1", "add:finals:1", "add:live:0"}) {
        const FO::Setup before = answers;
        answers.remove(outOfRange);
        EXPECT_EQ(answers, before) << outOfRange.toStdString();
    }

    answers.remove("live");
    answers.remove("live");
    EXPECT_EQ(answers.removed, QStringList{"live"});
    answers.remove("selects");
    EXPECT_FALSE(answers.selects);
    EXPECT_EQ(answers.removed, QStringList{"live"});
    answers.remove("raws");
    EXPECT_TRUE(answers.parent) << "standard answers keep their parent folder";
    EXPECT_EQ(answers.removed, (QStringList{"live", "raws"}));

    FO::Setup conference = FO::Setup::bigConference();
    conference.remove(conference.extras[0].key());
    EXPECT_EQ(conference.extras.size(), 1);
    EXPECT_EQ(conference.extras[0].name, "Client's folders");
}

TEST(OrganiserEditing, standardAnswersAsAPathway)
{
    const FO::Setup pathway = FO::Setup().toCustom();
    EXPECT_EQ(kinds(pathway), (QList<Kind>{Kind::day, Kind::person, Kind::batch, Kind::camera}));
    for (const FO::Step &step : pathway.steps)
        EXPECT_TRUE(step.name.isEmpty());
    EXPECT_EQ(pathway.inside["finals"], (QStringList{"Live Requests", "Event Finals"}));
    EXPECT_EQ(pathway.selectsAt, pathway.steps[2].key());
    EXPECT_TRUE(pathway.selectsBy.isEmpty());
    EXPECT_TRUE(pathway.custom);
    EXPECT_EQ(pathway.toCustom(), pathway);

    const FO::Setup withoutLive = with([](FO::Setup &s) {
        s.removed = {"live"};
        s.inside["finals"] = {"Prints"};
        s.words = {{"camera", " Body "}};
        s.selectsAt = "top";
        s.selectsBy = {"camera"};
    }).toCustom();
    EXPECT_EQ(withoutLive.inside["finals"], (QStringList{"Event Finals", "Prints"}));
    EXPECT_EQ(withoutLive.steps.last().name, " Body ");
    EXPECT_EQ(withoutLive.selectsAt, "top");
    EXPECT_TRUE(withoutLive.selectsBy.isEmpty());

    const FO::Setup wedding = with([](FO::Setup &s) { s.kind = FO::Setup::Kind::wedding; }).toCustom();
    EXPECT_EQ(kinds(wedding), (QList<Kind>{Kind::date, Kind::day, Kind::card}));
    EXPECT_EQ(wedding.selectsAt, wedding.steps[0].key());
    EXPECT_TRUE(wedding.inside.isEmpty());

    const FO::Setup byCard = with([](FO::Setup &s) {
        s.kind = FO::Setup::Kind::wedding;
        s.selectsAt = "card";
    }).toCustom();
    EXPECT_EQ(byCard.selectsAt, byCard.steps[2].key());
}

TEST(SetupPastedNames, anyLineEndSplitsAndEachNameIsCleaned)
{
    const struct
    {
        QString text;
        QStringList names;
    } cases[] = {
        {" Main Stage \r\n\r\n../x\r\nMeet & Greet", {"Main Stage", "x", "Meet & Greet"}},
        {"Old Mac\rKeynote\r", {"Old Mac", "Keynote"}},
        {"a/b\n.hidden\n\t\u3000\n..\nPress\x01Room", {"a-b", "hidden", "PressRoom"}},
        {"Same\nSame", {"Same", "Same"}},
        {"\n \n", {}},
    };
    for (const auto &each : cases)
        EXPECT_EQ(FO::Setup::pastedNames(each.text), each.names) << each.text.toStdString();
}
