#include "Korvelo/FolderOrganiser/Tree.h"

#include "tests/Korvelo/FolderOrganiser/Pathway.h"
#include "tests/support/ImageFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Kind = FO::Step::Kind;

namespace {

// One line per node, indented by depth: name | say | faint you | key.
void describe(const QList<FO::Node> &nodes, int depth, QStringList &lines)
{
    for (const FO::Node &node : nodes) {
        const QString flags = QStringList{node.faint ? "faint" : "", node.you ? "you" : ""}.join(' ').trimmed();
        lines.append(QString(depth * 2, ' ') + QStringList{node.name, node.say, flags, node.key.value_or("-")}.join(" | "));
        describe(node.kids, depth + 1, lines);
    }
}

QStringList described(const QList<FO::Node> &nodes)
{
    QStringList lines;
    describe(nodes, 0, lines);
    return lines;
}

// The folders under `root`, relative to it.
QStringList foldersUnder(const QString &root)
{
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(QDir(root).relativeFilePath(it.next()));
    folders.sort();
    return folders;
}

class OrganiserTree : public ::testing::Test
{
protected:
    void SetUp() override { FO::Tree::projectName().reset(); }
    void TearDown() override { FO::Tree::projectName().reset(); }
};

} // namespace

TEST_F(OrganiserTree, theRecommendedAnswersNodeByNode)
{
    EXPECT_EQ(described(FO::Tree::build(FO::Setup::recommended())),
              (QStringList{
                  "RAWS | every photo from your cards |  | raws",
                  "  Day 1 - 10th | one per day, with its date |  | day",
                  "    Maya | one per photographer |  | person",
                  "      01 Keynote | you name these when the cards come in | you | batch",
                  "        Maya Camera A (Z8 1123) | every photo from this camera, never renamed |  | camera",
                  "        Selects | Copy to Selects puts your picks here, for Lightroom |  | selects",
                  "      02 Break-out |  | faint | batch",
                  "      03 Registration |  | faint | batch",
                  "    Tomas |  | faint | person",
                  "  Day 2 - 11th |  | faint | day",
                  "FINALS | finished, exported photos (usually JPEGs; some export TIFF or HEIF) |  | finals",
                  "  Live Requests | photos sent to the client during the event |  | live",
                  "  Event Finals | one per delivery, from your brief if you added one |  | eventFinals",
                  "    01_SpringSummit_Highlights |  |  | -",
              }));
}

TEST_F(OrganiserTree, standardVariations)
{
    const auto with = [](const std::function<void(FO::Setup &)> &change) {
        FO::Setup answers;
        change(answers);
        return described(FO::Tree::build(answers));
    };
    const QStringList fiveDays = with([](FO::Setup &s) { s.days = 5; });
    EXPECT_TRUE(fiveDays.contains("  Day 3 - 12th |  | faint | day"));
    EXPECT_TRUE(fiveDays.contains(QString::fromUtf8("  \u2026to Day 5 |  | faint | day")));
    EXPECT_TRUE(with([](FO::Setup &s) { s.days = 1000000000; }).contains(QString::fromUtf8("  \u2026to Day 14 |  | faint | day")));

    const QStringList solo = with([](FO::Setup &s) {
        s.team = false;
        s.days = 1;
        s.cards = FO::Setup::Cards::pick;
        s.perCamera = false;
        s.removed = {"live"};
        s.selectsAt = "top";
        s.selectsBy = {"batch", "camera"};
    });
    EXPECT_EQ(solo, (QStringList{
                        "RAWS | every photo from your cards |  | raws",
                        "  01 Keynote | you name these when the cards come in | you | batch",
                        "    Chosen photos | every photo from this batch |  | -",
                        "  02 Break-out |  | faint | batch",
                        "  03 Registration |  | faint | batch",
                        "Selects | Copy to Selects puts your picks here, for Lightroom |  | selects",
                        "  01 Keynote | picks sorted by where they came from |  | -",
                        "FINALS | finished, exported photos (usually JPEGs; some export TIFF or HEIF) |  | finals",
                        "  Event Finals | one per delivery, from your brief if you added one |  | eventFinals",
                        "    01_SpringSummit_Highlights |  |  | -",
                    }));

    const QStringList wedding = with([](FO::Setup &s) { s.kind = FO::Setup::Kind::wedding; });
    EXPECT_EQ(wedding.mid(0, 8).join('\n'), (QStringList{
                                     "RAWS | every photo from your cards |  | raws",
                                     "  2027-06-14 Emma & Liam | one per wedding, date first |  | wedding",
                                     "    Day 1 - 14th | one per day, with its date |  | day",
                                     "      Card 1 - Alex | one per card, as it comes in |  | card",
                                     "      Card 2 - Sam |  | faint | card",
                                     "    Day 2 - 15th |  | faint | day",
                                     "    Selects | Copy to Selects puts your picks here, for Lightroom |  | selects",
                                     "  2027-07-03 Ava & Noah |  | faint | wedding",
                                 }).join('\n'));
    EXPECT_TRUE(wedding.contains("  2027-06-14 Emma & Liam | one per wedding |  | -"));
}

TEST_F(OrganiserTree, topFoldersAndWhatIsAddedInside)
{
    FO::Setup answers = FO::Setup::bigConference();
    answers.inside = {{answers.extras[1].key(), {"Contracts", "Invoices"}}};
    const QStringList lines = described(FO::Tree::build(answers));
    const QString notOnBackup = QString::fromUtf8("Exports to sort | the editor's JPEGs land here before sorting \u00B7 not "
                                                  "on the backup |  | ")
                                + answers.extras[0].key();
    EXPECT_TRUE(lines.contains(notOnBackup));
    EXPECT_TRUE(lines.contains("  Contracts | your own folder |  | add:" + answers.extras[1].key() + ":0"));
    EXPECT_TRUE(lines.contains("  Invoices |  |  | add:" + answers.extras[1].key() + ":1"));
    EXPECT_TRUE(FO::Tree::build(answers)[2].notOnBackup);

    answers.backupMode = FO::Setup::BackupMode::none;
    const QList<FO::Node> withoutBackup = FO::Tree::build(answers);
    EXPECT_EQ(withoutBackup[2].say, "the editor's JPEGs land here before sorting");
    EXPECT_TRUE(withoutBackup[2].notOnBackup);
    EXPECT_EQ(withoutBackup[2].extraID, answers.extras[0].id);
}

TEST_F(OrganiserTree, customPathways)
{
    FO::Setup answers = pathway({Kind::date, Kind::locked, Kind::camera});
    answers.steps[1].name = "Protected";
    const QString date = answers.steps[0].key(), locked = answers.steps[1].key(), camera = answers.steps[2].key();
    EXPECT_EQ(described(FO::Tree::buildCustom(answers)),
              (QStringList{
                  "RAWS | every photo from your cards |  | raws",
                  "  2027-06-14 | From each photo's capture time, so a late card still lands on the right date |  | " + date,
                  "    Protected | locked photos go here |  | " + locked,
                  "    Camera A (Z8 1123) |  |  | " + camera,
                  "      your photos |  | faint | -",
                  "    Camera B (Z9 0456) |  | faint | " + camera,
                  "  2027-06-15 |  | faint | " + date,
              }));

    FO::Setup rated = pathway({Kind::batch, Kind::rated});
    rated.steps[1].perStar = true;
    rated.selects = true;
    rated.selectsAt = rated.steps[0].key();
    rated.parent = false;
    rated.finals = true;
    EXPECT_EQ(described(FO::Tree::buildCustom(rated)),
              (QStringList{
                  "01 Keynote | You type a name on the Ingest screen: 01 Keynote | you | " + rated.steps[0].key(),
                  "  your photos |  | faint | -",
                  "  Rated in camera | photos with stars from the camera go here |  | " + rated.steps[1].key(),
                  "    5 stars |  |  | -",
                  "    4 stars |  | faint | -",
                  "  Selects | Copy to Selects puts your picks here |  | selects",
                  "02 Break-out |  | faint | " + rated.steps[0].key(),
                  "FINALS | finished, exported photos |  | finals",
              }));

    FO::Setup empty = FO::Setup::blank();
    EXPECT_EQ(FO::Tree::buildCustom(empty)[0].say, "e.g. RAWS: click it to name it how you want");
    empty.addInside("raws");
    EXPECT_EQ(FO::Tree::buildCustom(empty)[0].say, "every photo from your cards");

    FO::Setup sorted = pathway({Kind::day, Kind::camera});
    sorted.selects = true;
    sorted.selectsAt = "top";
    sorted.selectsBy = {sorted.steps[1].key(), sorted.steps[0].key()};
    const QStringList lines = described(FO::Tree::buildCustom(sorted));
    const qsizetype selects = lines.indexOf("Selects | Copy to Selects puts your picks here |  | selects");
    ASSERT_GE(selects, 0);
    EXPECT_EQ(lines.mid(selects + 1, 2),
              (QStringList{"  Day 1 - 14th | picks sorted by where they came from |  | -", "    Camera A (Z8 1123) |  |  | -"}));
}

TEST_F(OrganiserTree, whereASamplePhotoLands)
{
    FO::Setup answers = pathway({Kind::day, Kind::rated});
    answers.steps[1].perStar = true;
    const struct
    {
        FO::Sample sample;
        QStringList path;
    } cases[] = {
        {{false, false, 1, false}, {"MyJob_14-Jun-2027", "RAWS", "Day 1 - 14th", "Rated in camera", "1 star"}},
        {{false, false, 3, false}, {"MyJob_14-Jun-2027", "RAWS", "Day 1 - 14th", "Rated in camera", "3 stars"}},
        {{false, true, 0, true}, {"MyJob_14-Jun-2027", "RAWS", "Day 1 - 14th"}},
        {{true, false, 0, false}, {"MyJob_14-Jun-2027", "RAWS", "Day 2 - 15th"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FO::Tree::path(answers, c.sample), c.path) << c.path.join('/').toStdString();

    FO::Tree::projectName() = "Summit 2027";
    EXPECT_EQ(FO::Tree::path(FO::Setup(), {}), (QStringList{"Summit 2027", "RAWS"}));
    FO::Tree::projectName() = "";
    EXPECT_EQ(FO::Tree::path(FO::Setup(), {}), (QStringList{"SpringSummit_10-Jun-2027", "RAWS"}));
}

TEST_F(OrganiserTree, thePathOfAPhotoEndsWhereTheIngestPutsIt)
{
    const auto stepped = [](const QList<Kind> &kinds, bool perStar = false) {
        FO::Setup answers = pathway(kinds);
        for (FO::Step &step : answers.steps)
            step.perStar = perStar;
        return answers;
    };
    FO::Setup withoutParent = stepped({Kind::jpeg, Kind::card});
    withoutParent.parent = false;
    const FO::Setup pathways[] = {
        FO::Setup().toCustom(),
        [] {
            FO::Setup wedding;
            wedding.kind = FO::Setup::Kind::wedding;
            return wedding.toCustom();
        }(),
        stepped({Kind::date, Kind::locked, Kind::camera}),
        stepped({Kind::day, Kind::rated, Kind::batch}, true),
        stepped({Kind::rated, Kind::jpeg, Kind::person}),
        withoutParent,
        FO::Setup::blank(),
    };
    const FO::Sample samples[] = {{}, {true, true, 0, false}, {false, false, 2, false}, {false, false, 1, true}};
    for (const FO::Setup &answers : pathways) {
        const FolderPlan plan = answers.folderPlan();
        for (const FO::Sample &sample : samples) {
            FolderPlan::Photo photo;
            photo.locked = sample.locked;
            photo.stars = sample.stars;
            photo.isJPEG = sample.jpeg;
            const QStringList ingest = plan.folders(photo);
            const QStringList preview = FO::Tree::path(answers, sample).mid(1);
            ASSERT_EQ(preview.size(), ingest.size()) << preview.join('/').toStdString();
            QStringList splitNames = {"1 star", "2 stars"};
            for (const FO::Step &step : answers.steps) {
                if (step.isSplit())
                    splitNames.append(step.word());
            }
            if (!ingest.isEmpty() && splitNames.contains(ingest.last())) {
                EXPECT_EQ(preview.last(), ingest.last());
            }
        }
    }
}

// Whatever the answers hold (a word typed into a "Called" field, a list pasted before
// names were cleaned), the tree shows each folder under the name ingest and "Try It" make.
TEST_F(OrganiserTree, showsEachFolderUnderTheNameIngestMakes)
{
    const QString held[] = {"Meet: Greet", "../x", "RAW: originals", "..", "Ceremony / Party", " .hidden/"};
    for (const QString &name : held) {
        SCOPED_TRACE(name.toStdString());
        FO::Setup answers = FO::Setup::recommended().toCustom();
        answers.words["raws"] = name;
        answers.inside["finals"] = {name};
        QStringList shown;
        for (const FO::Node &top : FO::Tree::build(answers)) {
            shown.append(top.name);
            for (const FO::Node &kid : top.kids)
                shown.append(top.name + '/' + kid.name);
        }
        QTemporaryDir chosen;
        const QStringList made = foldersUnder(FO::Tree::make(answers, chosen.path()));
        for (const QStringList &folder : answers.folderPlan().projectFolders()) {
            const QString ingest = folder.join('/');
            EXPECT_TRUE(shown.contains(ingest)) << ingest.toStdString() << " not in " << shown.join(", ").toStdString();
            EXPECT_TRUE(made.contains(ingest)) << ingest.toStdString();
        }
    }
}

TEST_F(OrganiserTree, makeWritesTheExamplesOnBothDrives)
{
    QTemporaryDir temporary;
    const QString chosen = temporary.path() + "/chosen";
    QDir().mkpath(chosen);
    FO::Setup answers = FO::Setup::bigConference();
    answers.perPerson = false;
    answers.perCamera = false;
    answers.removed = {"live", "eventFinals"};
    answers.inside = {{"finals", {"..", "../up", ".", "a/b:c"}}, {"raws", {".."}}};
    answers.extras[1].kids = {"..", "Main Stage"};

    const QString project = FO::Tree::make(answers, chosen);
    EXPECT_EQ(project, chosen + "/SpringSummit_10-Jun-2027");
    const QStringList main = foldersUnder(project);
    for (const QString day : {"Day 1 - 10th", "Day 2 - 11th", "Day 3 - 12th", "Day 4 - 13th", "Day 5 - 14th"})
        EXPECT_TRUE(main.contains("RAWS/" + day)) << day.toStdString();
    EXPECT_TRUE(main.contains("RAWS/Day 1 - 10th/01 Keynote/Photos"));
    EXPECT_FALSE(main.contains("RAWS/Day 2 - 11th/01 Keynote"));
    EXPECT_TRUE(main.contains("FINALS/up"));
    EXPECT_TRUE(main.contains("FINALS/Untitled")) << "as ingest names a folder that cleans to nothing";
    EXPECT_TRUE(main.contains("FINALS/a-b-c"));
    EXPECT_TRUE(main.contains("Exports to sort"));
    EXPECT_TRUE(main.contains("Client's folders/Main Stage"));
    for (const QString &folder : main) {
        EXPECT_FALSE(folder.contains(QString::fromUtf8("\u2026"))) << folder.toStdString();
        EXPECT_FALSE(folder.split('/').contains("..")) << folder.toStdString();
    }
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"chosen"});
    EXPECT_EQ(QDir(chosen).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Backup drive", "SpringSummit_10-Jun-2027"}));

    const QStringList backup = foldersUnder(chosen + "/Backup drive/SpringSummit_10-Jun-2027");
    EXPECT_FALSE(backup.contains("Exports to sort"));
    EXPECT_EQ(backup.size(), main.size() - 1);

    EXPECT_EQ(FO::Tree::make(answers, chosen), project) << "making again is no failure";
}

TEST_F(OrganiserTree, makeHoldsDaysToFourteenAndNamesTheProject)
{
    QTemporaryDir temporary;
    FO::Setup answers;
    answers.days = 1000000000;
    answers.backupMode = FO::Setup::BackupMode::none;
    FO::Tree::projectName() = "Summit: 2027";
    const QString project = FO::Tree::make(answers, temporary.path());
    EXPECT_EQ(project, temporary.path() + "/Summit- 2027");
    EXPECT_EQ(QDir(project + "/RAWS").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 14);
    EXPECT_TRUE(QDir(project + "/RAWS/Day 14 - 23rd").exists()) << "an English ordinal, not \"23th\"";
    EXPECT_TRUE(QDir(project + "/RAWS/Day 12 - 21st").exists());
    EXPECT_FALSE(QDir(temporary.path() + "/Backup drive").exists());
}
