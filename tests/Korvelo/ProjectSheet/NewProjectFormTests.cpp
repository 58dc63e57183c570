/*
 * Checks the form's rules without any widgets: folder names, summaries, the parts of a reply to
 * tick, and the values a new form starts with. The first tests build a form in memory with formOn
 * and compare its answers, mostly from tables of cases. The later ones use a fixture, because they
 * read the application's shared settings and the shared list of mounted drives, which have to be
 * emptied before a test and put back after it. Card tests add fake cards to that list and set file
 * times by hand, so the guessed day doesn't depend on when the tests run.
 */
#include "Korvelo/ProjectSheet/NewProjectForm.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QDateTime day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).startOfDay();
}

// Members not set here keep the form's start values. The folder name test counts on that: it
// expects a day-month-year date without asking for one.
NewProjectForm formOn(const QDateTime &firstDay, const QString &delivery = {})
{
    NewProjectForm form;
    form.firstDay = firstDay;
    form.delivery = delivery;
    return form;
}

// The time is set after the content, since writing would move it to now, and Qt needs the file
// open to set it. A failed ASSERT leaves just this helper, not the test that called it.
void touch(const QString &path, const QDateTime &modified)
{
    TestFiles::put(path, "x");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

// Lets GoogleTest print a part as "key = text" when a comparison fails. It stands outside the
// unnamed namespace because GoogleTest finds it through the namespace of its argument's type.
void PrintTo(const NewProjectForm::ReplyPart &part, std::ostream *out)
{
    *out << part.key.toStdString() << " = " << part.text.toStdString();
}

TEST(NewProjectForm, FolderNameFollowsTheNameAndDateUnlessEditing)
{
    NewProjectForm form = formOn(day(2025, 6, 11));
    // With a date, the spaces inside the name go too: "SpringGala_11-Jun-2025". Without one, just
    // the ends are trimmed, giving "Spring Gala".
    form.name = "  Spring Gala\t";
    EXPECT_EQ(form.autoName(), "SpringGala_11-Jun-2025");
    form.dateStyle = "iso";
    EXPECT_EQ(form.autoName(), "SpringGala_2025-06-11");
    form.addDate = false;
    EXPECT_EQ(form.autoName(), "Spring Gala");

    // While editing, the last part of the folder's path is the answer, whatever the name, date
    // style or date setting say.
    Project edited;
    edited.folder = "/srv/Projects/Gala_01-May-2025";
    form.editing = edited;
    form.name = "Renamed";
    EXPECT_EQ(form.autoName(), "Gala_01-May-2025") << "an edited project's folder keeps its name";
}

TEST(NewProjectForm, RefusesNamesThatCantBecomeAFolder)
{
    struct Case
    {
        const char *label;
        QString name;
        bool addDate;
        bool refused;
    };
    // Adding a date doesn't rescue a name of dots or signs alone, while signs next to letters are
    // accepted. A blank name counts as no problem here, so callers have to handle it separately.
    // In "Gala\x07Night" the escape ends at the N, which isn't a hex digit.
    const Case cases[] = {
        {"dots only, dated", "...", true, true},
        {"dots only, undated", " .. ", false, true},
        {"signs only", "/:-", true, true},
        {"control character", "Gala\x07Night", true, true},
        {"line break inside", "Gala\nNight", false, true},
        {"300 characters", QString(300, u'x'), true, true},
        {"slash and colon", "Gala: 2/3", false, false},
        {"empty is the nudge's", "   ", true, false},
        {"plain", "Spring Gala", true, false},
    };
    for (const Case &c : cases) {
        NewProjectForm form = formOn(day(2025, 6, 11));
        form.name = c.name;
        form.addDate = c.addDate;
        EXPECT_EQ(form.nameProblem().has_value(), c.refused) << c.label;
    }
}

TEST(NewProjectForm, SummarisesTheDeliveryList)
{
    struct Case
    {
        const char *label;
        bool video;
        QString delivery;
        QString summary;
    };
    // Blank lines count as nothing. Day headings match without regard to case or space, so "day2"
    // is one, and they are counted as sets, not collections: four lines give 2 collections in 2
    // day sets. Collection names carry the project's name, sorting folders don't, and an ellipsis
    // shows that more follow the first.
    const Case cases[] = {
        {"no collections", false, " \n\t\n",
         "Optional: the client's brief as collections, waiting in Lightroom for you to sort into."},
        {"one collection", false, "Keynote", "1 collection, numbered in delivery order: 01_Gala_Keynote"},
        {"two day sets", false, "Day 1\nCeremony\nday2\nDinner",
         "2 collections in 2 day sets, numbered in delivery order: 01_Gala_Ceremony, \u2026"},
        {"no folders", true, "", "Optional: the brief's categories as folders to sort clips into (General Textures, "
                                 "Keynote session\u2026)."},
        {"sorting folders", true, "General Textures\nInterviews", "2 folders: 01 General Textures, \u2026"},
    };
    for (const Case &c : cases) {
        NewProjectForm form = formOn(day(2025, 6, 11), c.delivery);
        form.name = "Gala";
        form.video = c.video;
        EXPECT_EQ(c.video ? form.sortingSummary() : form.collectionsSummary(), c.summary) << c.label;
    }
}

TEST(NewProjectForm, SummarisesAFolderPlan)
{
    // A plan without a parent or steps still needs a text, so it says where the files go.
    EXPECT_EQ(NewProjectForm::summary(FolderPlan()), "Straight into the project folder");
    FolderPlan plan;
    plan.parent = "CAMERA";
    FolderPlan::Step dayStep;
    dayStep.kind = FolderPlan::Step::Kind::day;
    FolderPlan::Step person;
    person.kind = FolderPlan::Step::Kind::person;
    // The summary shows the name as a folder would carry it: the outer spaces go and the slash,
    // which would split the path, becomes a hyphen.
    person.name = " Shooter/A ";
    FolderPlan::Step jpeg;
    jpeg.kind = FolderPlan::Step::Kind::jpeg;
    plan.steps = {dayStep, person, jpeg};
    EXPECT_EQ(NewProjectForm::summary(plan), "CAMERA \u203A Day \u203A Shooter-A \u203A (JPEGs)");
}

TEST(NewProjectForm, ListsTheRepliesPartsToTick)
{
    struct Case
    {
        const char *label;
        QString typed;
        // The replies below are filled in by position: name, first day, number of days, then the
        // delivery lines.
        BriefImport::Reply reply;
        QList<NewProjectForm::ReplyPart> parts;
    };
    const QDateTime june11 = day(2025, 6, 11);
    // The day count includes the first day, so 3 days from 11 June end on 13 June. Counts of 0 and
    // 20 both fall back to 1 day. A name already typed beats the reply's, and a missing first day
    // leaves the form's 1 January. Lines before the first heading belong to no part: "Ceremony",
    // "Day 1", "A", "B" gives Day 1 with 2 collections. With no heading at all, the lines share
    // the key "day:-".
    const Case cases[] = {
        {"everything in the reply",
         "",
         {"Spring Gala", june11, 3, {"Day 1", "Registration", "Keynote", "Day 2", "Awards"}},
         {{"name", "Name: Spring Gala"},
          {"dates", "Dates: 11-Jun-2025 to 13-Jun-2025, 3 days"},
          {"day:Day 1", "Day 1: 2 collections"},
          {"day:Day 2", "Day 2: 1 collection"}}},
        {"no name, no first day, one day",
         "",
         {std::nullopt, std::nullopt, 1, {}},
         {{"name", "Name: \u2013 (type it in below) (not in the reply)"},
          {"dates", "Dates: 01-Jan-2025, 1 day (the first day wasn't in the reply: set it below)"}}},
        {"typed name kept",
         "My Gala",
         {"Their Gala", june11, 1, {}},
         {{"name", "Name: My Gala"}, {"dates", "Dates: 11-Jun-2025, 1 day"}}},
        {"lines without a heading",
         "",
         {"Gala", june11, 1, {"Ceremony", "Speeches", "Dinner"}},
         {{"name", "Name: Gala"}, {"dates", "Dates: 11-Jun-2025, 1 day"}, {"day:-", "3 collections"}}},
        {"one line without a heading",
         "",
         {"Gala", june11, 1, {"Ceremony"}},
         {{"name", "Name: Gala"}, {"dates", "Dates: 11-Jun-2025, 1 day"}, {"day:-", "1 collection"}}},
        {"lines before the first heading are nobody's",
         "",
         {"Gala", june11, 1, {"Ceremony", "Day 1", "A", "B"}},
         {{"name", "Name: Gala"}, {"dates", "Dates: 11-Jun-2025, 1 day"}, {"day:Day 1", "Day 1: 2 collections"}}},
        {"twenty days are ignored",
         "",
         {"Gala", june11, 20, {}},
         {{"name", "Name: Gala"}, {"dates", "Dates: 11-Jun-2025, 1 day"}}},
        {"no days at all",
         "",
         {"Gala", june11, 0, {}},
         {{"name", "Name: Gala"}, {"dates", "Dates: 11-Jun-2025, 1 day"}}},
    };
    for (const Case &c : cases) {
        // The form starts with a list and a ticked name, so each case also shows what a new reply
        // replaces and what it leaves.
        NewProjectForm form = formOn(day(2025, 1, 1), "Kept\nas typed");
        form.name = c.typed;
        form.confirmed = {"name"};
        form.applyReply(c.reply);
        EXPECT_EQ(form.replyParts(), c.parts) << c.label;
        EXPECT_TRUE(form.confirmed.isEmpty()) << c.label << ": a new reply starts unticked";
        // A reply without delivery lines must not wipe out the list the user typed.
        EXPECT_EQ(form.delivery, c.reply.delivery.isEmpty() ? "Kept\nas typed" : c.reply.delivery.join('\n')) << c.label;
        EXPECT_EQ(form.collectionsOpen, !c.reply.delivery.isEmpty()) << c.label;
        // The date counts as set just when the reply gave one; keeping the form's own first day
        // doesn't mark it.
        EXPECT_EQ(form.dateTouched, c.reply.firstDay.has_value()) << c.label;
    }
}

TEST(NewProjectForm, BlocksCreatingUntilEveryPartIsTicked)
{
    NewProjectForm form = formOn(day(2025, 6, 11));
    // Without a reply there is nothing to confirm, so a form filled in by hand is never held up.
    EXPECT_TRUE(form.unconfirmed().isEmpty());
    form.applyReply({"Gala", day(2025, 6, 11), 2, {"Day 1", "Keynote"}});
    EXPECT_EQ(form.unconfirmed(), QStringList({"name", "dates", "day:Day 1"}));
    // Ticks are stored as part keys, not texts, and the order of ticking doesn't matter: what is
    // left is "dates".
    form.confirmed = {"name", "day:Day 1"};
    EXPECT_EQ(form.unconfirmed(), QStringList({"dates"}));
}

// Gives each test empty settings, a system disk as the only drive and a temporary folder of its
// own.
class NewProjectStart : public testing::Test
{
protected:
    // The settings outlive a single test, so values left by an earlier one would otherwise look
    // like the user's choices. A form setting added later needs its key in this list.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (const QString &key : {NewProjectForm::addDateKey, NewProjectForm::rootKey, NewProjectForm::backupOnKey,
                                   NewProjectForm::backupRootKey, NewProjectForm::makeCatalogKey,
                                   NewProjectForm::catalogRootKey, Project::dateStyleKey})
            Defaults::standard().remove(key);
        // Replaces the real drives, so a card plugged into the test machine can't change the
        // guessed day.
        Volumes::shared().setFakeMounts({fakeMount("/", "ext4")});
    }

    // The drive list is shared by the whole process, so the fake one must not reach the tests that
    // follow.
    void TearDown() override { Volumes::shared().useRealMounts(); }

    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    // Makes a folder with an empty DCIM and lists it as a mounted drive. The entry is appended to
    // the current list, so cards plugged in earlier stay. Returns the card's path for the test to
    // fill.
    QString plugInCard(const QString &name)
    {
        const QString card = path(name);
        EXPECT_TRUE(QDir().mkpath(card + "/DCIM"));
        QList<MountTable::Entry> table = Volumes::shared().mounts();
        table.append(fakeMount(card, "tmpfs"));
        Volumes::shared().setFakeMounts(table);
        return card;
    }

    // Made anew for each test and deleted with its contents afterwards, so cards and files don't
    // carry over.
    QTemporaryDir m_folder;
};

TEST_F(NewProjectStart, ReadsTheSettingsWithTheirTypesAndFolders)
{
    Defaults &settings = Defaults::standard();
    NewProjectForm fresh = NewProjectForm::fromSettings();
    EXPECT_TRUE(fresh.addDate && fresh.backupOn && fresh.makeCatalog);
    EXPECT_EQ(fresh.dateStyle, "dmy");
    EXPECT_FALSE(fresh.root || fresh.backupRoot);
    EXPECT_TRUE(fresh.catalogUnavailable) << "no Lightroom Classic here";

    // A value of the wrong type is treated as not set. The text "no" therefore leaves the date on,
    // while a real false on the next line does switch the backup off.
    settings.setValue(NewProjectForm::addDateKey, "no");
    settings.setValue(NewProjectForm::backupOnKey, false);
    settings.setValue(Project::dateStyleKey, "iso");
    // path() only puts the name together and creates nothing, so this folder doesn't exist.
    settings.setValue(NewProjectForm::rootKey, path("unplugged/Projects"));
    settings.setValue(NewProjectForm::backupRootKey, 42);
    const NewProjectForm stored = NewProjectForm::fromSettings();
    EXPECT_TRUE(stored.addDate) << "a text is not a Boolean";
    EXPECT_FALSE(stored.backupOn);
    EXPECT_EQ(stored.dateStyle, "iso");
    EXPECT_FALSE(stored.root) << "a folder that isn't there";
    EXPECT_FALSE(stored.backupRoot) << "a number is no folder";

    // Existing isn't enough: a root has to be a folder, so the same key is tried with a plain
    // file.
    TestFiles::put(path("a file"), "x");
    settings.setValue(NewProjectForm::rootKey, path("a file"));
    settings.setValue(NewProjectForm::backupRootKey, m_folder.path());
    const NewProjectForm folders = NewProjectForm::fromSettings();
    EXPECT_FALSE(folders.root) << "a file is no projects folder";
    EXPECT_EQ(folders.backupRoot, m_folder.path());
}

TEST_F(NewProjectStart, CatalogueFolderDefaultsToPicturesLightroom)
{
    // Just the ending is compared, as the pictures folder before it depends on the machine and
    // user.
    const std::optional<QString> unset = NewProjectForm::defaultCatalogRoot();
    ASSERT_TRUE(unset);
    EXPECT_TRUE(unset->endsWith("/Lightroom"));
    Defaults::standard().setValue(NewProjectForm::catalogRootKey, m_folder.path());
    EXPECT_EQ(NewProjectForm::defaultCatalogRoot(), m_folder.path());
}

TEST_F(NewProjectStart, GuessesTheShootDayFromTheNewestFilesOnTheCards)
{
    EXPECT_FALSE(NewProjectForm::cardsShootDate()) << "no card";
    const QString card = plugInCard("EOS_DIGITAL");
    EXPECT_FALSE(NewProjectForm::cardsShootDate()) << "an empty DCIM";

    // 5:30 on 12 June is before six, so it counts as the night of 11 June. The hidden file and the
    // one early by name are later, and if they counted the result would be 16 or 21 June instead.
    // The plain file in DCIM checks that entries other than folders do no harm.
    const QDateTime early = QDateTime(QDate(2025, 6, 12), QTime(5, 30));
    touch(card + "/DCIM/100CANON/IMG_0001.CR3", early.addDays(-3));
    touch(card + "/DCIM/100CANON/IMG_0002.CR3", early);
    touch(card + "/DCIM/100CANON/IMG_0003.CR3", early.addSecs(-60));
    touch(card + "/DCIM/100CANON/IMG_0004.CR3", early.addSecs(-120));
    touch(card + "/DCIM/100CANON/.zz_hidden", early.addDays(5));
    touch(card + "/DCIM/100CANON/AAA_first_by_name.CR3", early.addDays(10));
    TestFiles::put(card + "/DCIM/NOT_A_FOLDER", "x");
    EXPECT_EQ(NewProjectForm::cardsShootDate(), QDate(2025, 6, 11).startOfDay())
        << "pictures from before six belong to the night before; hidden files and files early by name don't count";

    // 14:00 is past six, so the picture keeps its own day, 13 June, and beats the first card's 11
    // June.
    const QString other = plugInCard("SONY");
    touch(other + "/DCIM/100MSDCF/DSC0001.ARW", QDateTime(QDate(2025, 6, 13), QTime(14, 0)));
    EXPECT_EQ(NewProjectForm::cardsShootDate(), QDate(2025, 6, 13).startOfDay()) << "the newest card decides";
}
