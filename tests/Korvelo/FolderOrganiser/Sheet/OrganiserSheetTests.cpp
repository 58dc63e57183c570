/*
 * Exercises the whole organiser sheet: guided questions, folder trees, presets, the footer and
 * building one's own design. Input goes in through controls found by accessible name or straight
 * into the organiser; results are read from the widgets, the organiser's answers and the plan kept
 * in `used`. Most tests begin in Guide Me on a two-day project with a backup, and must move on to
 * the "kind" question before a tree shows. The last two tests make sheets of their own because
 * they need other starting data. Settings are shared state: presets and the last design used pass
 * through them.
 */
#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"

#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/FolderOrganiser/NameGuide.h"
#include "Korvelo/FolderOrganiser/Presets.h"
#include "Korvelo/FolderOrganiser/Sheet/Footer.h"
#include "Korvelo/FolderOrganiser/Sheet/GuideView.h"
#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"
#include "tests/Korvelo/FolderOrganiser/Sheet/OrganiserSheetDriver.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The sheet showing Guide Me's working area.
class OrganiserSheet : public OrganiserSheetDriver
{
protected:
    void SetUp() override
    {
        OrganiserSheetDriver::SetUp();
        button("Guide Me")->click();
    }

    // On to the question the folder tree shows beside: the first ones have their picture.
    void showTree()
    {
        while (o().currentKey() != "kind")
            button("Next")->click();
    }
    // Only for pages with a picture: elsewhere there is no such label and the pointer would be
    // null.
    QString explanation() { return control<QLabel>("Explanation")->text(); }
};

TEST_F(OrganiserSheet, newFoldersGlowOnTheMainTreeOnly)
{
    showTree();
    QTreeWidget *mainTree = control<QTreeWidget>("Main drive folders");
    ASSERT_TRUE(mainTree);
    EXPECT_EQ(control<QLabel>("Project folder")->text(), "Computer \u203A Projects \u203A SpringGala_10-Jun-2027");
    EXPECT_TRUE(glowing(mainTree).isEmpty());
    // Starts without a team, so that turning it on later adds folders. The backup tree is opened
    // before that change, to be there when the glow appears.
    change([](FO::Setup &answers) { answers.team = false; });
    button("Backup drive")->click();
    QTreeWidget *backupTree = control<QTreeWidget>("Backup drive folders");
    ASSERT_TRUE(backupTree);

    change([](FO::Setup &answers) { answers.team = true; });

    const QStringList glows = glowing(mainTree);
    // With no glowing rows the loop below would check nothing.
    EXPECT_FALSE(glows.isEmpty());
    for (const QString &path : glows)
        EXPECT_TRUE(o().flash().contains(path)) << path.toStdString();
    // Searches every level for one row described as "one per photographer". The row is found by
    // its description because its text is a folder name, which may vary with the answers.
    const QModelIndexList person = mainTree->model()->match(mainTree->model()->index(0, 0), Qt::AccessibleDescriptionRole,
                                                             "one per photographer", 1, Qt::MatchRecursive);
    ASSERT_FALSE(person.isEmpty());
    EXPECT_TRUE(glows.contains(person.first().data(TreePane::pathRole).toString()));
    // The backup tree was showing during the same change, so an empty list means it doesn't glow,
    // not that it was missing.
    EXPECT_TRUE(glowing(backupTree).isEmpty());
}

TEST_F(OrganiserSheet, theBackupDriveLeavesOutFoldersKeptOffIt)
{
    showTree();
    change([](FO::Setup &answers) {
        // The two folders differ in their backup flag, so the trees can be told apart: "Client
        // Papers" shows on the main drive alone, "Music" on both.
        answers.extras = {{.id = QUuid::createUuid(), .name = "Client Papers", .backup = false},
                          {.id = QUuid::createUuid(), .name = "Music", .backup = true}};
    });
    // The accessible name stays "Backup drive" while the text switches between Show and Hide, so
    // the same lookup works in both states.
    EXPECT_EQ(button("Backup drive")->text(), "Show Backup Drive");
    EXPECT_FALSE(control<QTreeWidget>("Backup drive folders"));
    button("Backup drive")->click();
    EXPECT_EQ(button("Backup drive")->text(), "Hide Backup Drive");
    const QStringList onBackup = names(control<QTreeWidget>("Backup drive folders"));
    EXPECT_TRUE(names(control<QTreeWidget>("Main drive folders")).contains("Client Papers"));
    EXPECT_FALSE(onBackup.contains("Client Papers"));
    EXPECT_TRUE(onBackup.contains("Music"));

    // The backup tree is open at this point, so turning backup off must remove it along with its
    // button, leaving a label in their place.
    change([](FO::Setup &answers) { answers.backupMode = FO::Setup::BackupMode::none; });
    EXPECT_TRUE(control<QLabel>("No backup"));
    EXPECT_FALSE(button("Backup drive"));
    EXPECT_FALSE(control<QTreeWidget>("Backup drive folders"));
}

TEST_F(OrganiserSheet, aPictureExplainsEachFirstQuestionFromTheAnswersSoFar)
{
    const struct
    {
        const char *key;
        const char *answer; // none: as the answers stand
        QString explanation;
        // Accessible names of the boxes in the picture, line breaks included, so they must match
        // whole.
        QStringList boxes;
    } pages[] = {
        {"backup", nullptr,
         "Your card copies to your computer first, at full speed, so you can start culling straight away. The backup "
         "then copies from your computer in the background.",
         {"Card", "Your computer\nstart culling now", "Backup drive\nin the background"}},
        {"backup", "To both drives at once",
         "Your card copies to your computer and the backup drive at the same time. It goes at the speed of the slower "
         "drive, so culling starts a little later.",
         {"Card", "Your computer", "Backup drive"}},
        {"team", "A team", "Each photographer's photos are kept apart, in their own folder.", {"Maya", "Tomas", "Ines"}},
        {"team", "Just me", "Just you: no folders per photographer.", {"You"}},
        {"names", "Yes, by photographer",
         "The first time a new camera's card goes into Ingest, it asks whose camera it is. From then on it knows, by "
         "the camera's serial number.",
         {"Nikon Z8\nserial \u20261123", "Card 1 - Qel"}},
        {"names", "No, just number them", "Cards come in as they are, numbered", {"Nikon Z8\nserial \u20261123", "Card 1"}},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.answer ? page.answer : page.key);
        // Doesn't move when the page is already the right one, as for the second "backup" row.
        while (o().currentKey() != page.key)
            button("Next")->click();
        if (page.answer)
            button(page.answer)->click();
        EXPECT_FALSE(control<QTreeWidget>("Main drive folders"));
        EXPECT_EQ(explanation(), page.explanation);
        for (const QString &box : page.boxes)
            EXPECT_TRUE(control<QLabel>(box)) << box.toStdString();
    }
    // "names" is the last question with a picture; from "kind" on, the tree takes its place.
    button("Next")->click();
    EXPECT_EQ(o().currentKey(), "kind");
    EXPECT_TRUE(control<QTreeWidget>("Main drive folders"));
    EXPECT_FALSE(control<QLabel>("Explanation"));
}

TEST_F(OrganiserSheet, savingAPresetOffersItToStartFrom)
{
    EXPECT_FALSE(control<QFrame>("Save as Preset"));
    button("Save as Preset\u2026")->click();
    QFrame *popover = control<QFrame>("Save as Preset");
    ASSERT_TRUE(popover);
    // The popover is a window of its own but still a child of the sheet, so lookups from the sheet
    // find it and the controls inside it.
    EXPECT_TRUE(popover->isWindow());
    // Spaces and tabs alone count as blank: the popover stays open and the settings hold no
    // preset.
    control<QLineEdit>("Preset name")->setText(" \t");
    button("Save")->click();
    EXPECT_TRUE(popover->isVisible()) << "a blank name saves nothing";
    EXPECT_TRUE(FO::Presets::saved(settings).isEmpty());

    // The preset is stored under the trimmed name "Zoo", and the message uses that form too.
    control<QLineEdit>("Preset name")->setText(" Zoo\t");
    button("Save")->click();
    EXPECT_TRUE(FO::Presets::saved(settings).contains("Zoo"));
    // The preset holds the answers as they stand, and the sheet now counts as started from it.
    EXPECT_EQ(FO::Presets::saved(settings).value("Zoo"), o().setup());
    EXPECT_EQ(o().startFrom(), "Zoo");
    EXPECT_TRUE(o().message().contains("\u201CZoo\u201D"));
    EXPECT_EQ(control<QLabel>("Message")->text(), o().message());
    // Saving closes the popover, so its field is no longer among the controls showing.
    EXPECT_FALSE(control<QLineEdit>("Preset name"));
    button("Save as Preset\u2026")->click();
    EXPECT_EQ(control<QLineEdit>("Preset name")->text(), " Zoo\t") << "the popover reopens on the last name";
}

TEST_F(OrganiserSheet, startFromListsLastTimeFirstOnceADesignWasUsed)
{
    // Nothing has been used with these settings yet, so there is no "Last time" entry and the
    // recommended design leads the list.
    EXPECT_EQ(control<QComboBox>("Start from")->itemText(0), "Recommended");
    button("Use These Folders")->click();
    ASSERT_TRUE(used);

    // A second sheet on the same settings: that is how it learns of the design used in the first
    // one.
    FolderOrganiserSheet next{{.name = "Next", .mainPlace = "Computer", .days = 1}, {}, {}, nullptr, settings};
    next.show();
    // first() needs a match, so the sheet has to be shown before its controls are looked up.
    shownControls(next, "Guide Me").first()->click();
    const QComboBox *offered = shownControls<QComboBox>(next, "Start from").first();
    EXPECT_EQ(offered->itemText(0), "Last time");
    EXPECT_EQ(offered->itemText(1), "Recommended");
}

TEST_F(OrganiserSheet, tryItMakesTheFoldersAndShowsTheProjectFolder)
{
    // Removed with its contents when the test ends, so the folders made here don't stay on the
    // disk.
    QTemporaryDir trial;
    Footer *footer = sheet.findChild<Footer *>();
    // Both hooks are replaced, so no panel opens and no file manager starts; the test supplies the
    // folder and records what would have been shown.
    footer->chooseFolder = [&trial] { return std::optional(trial.path()); };
    QStringList shown;
    footer->showFolder = [&shown](const QString &folder) { shown.append(folder); };

    button("Try It in File Manager\u2026")->click();

    ASSERT_EQ(shown.size(), 1);
    // The folder shown is the project's own, one level below the chosen one: its parent must be
    // the trial folder and its name the project's.
    EXPECT_EQ(QFileInfo(shown.first()).absolutePath(), QFileInfo(trial.path()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(shown.first()).fileName(), "SpringGala_10-Jun-2027");
    EXPECT_FALSE(QDir(shown.first()).isEmpty());
    EXPECT_TRUE(o().message().startsWith("Made in " + QDir(trial.path()).dirName()));
}

TEST_F(OrganiserSheet, guideMeAsksWhatTheProjectDoesntSayThenHandsOverToBuildMyOwn)
{
    // The project already gives its place and its number of days, so those questions are left out.
    // Four questions remain, then the closing page.
    const QStringList expected = {"How should the backup work?", "Who's shooting?", "Name cards by who shot them?",
                                  "What are you shooting?", "That's your setup"};
    QStringList asked;
    for (int page = 0; page < expected.size(); ++page) {
        asked.append(control<QLabel>("Question")->text());
        // Pages 0 to 3 must match the guide's own list of questions by key; page 4 is past that
        // list and has the key "done".
        EXPECT_EQ(o().currentKey(), page < 4 ? GuideView::questions(o()).at(page).key : QString("done"));
        if (asked.last() == "How should the backup work?") {
            // The project comes with a backup, so going without one isn't offered. This is also
            // the first page, so there is nothing to go back to.
            EXPECT_TRUE(button("To both drives at once"));
            EXPECT_FALSE(button("No backup"));
            EXPECT_FALSE(button("Back"));
        }
        if (asked.last() == "Who's shooting?") {
            // Clears both answers first, so that the single click on "A team" has to set both of
            // them.
            change([](FO::Setup &answers) { answers.team = answers.perPerson = false; });
            button("A team")->click();
            EXPECT_TRUE(o().setup().team && o().setup().perPerson);
            EXPECT_TRUE(button("A team")->isChecked());
            EXPECT_FALSE(button("Just me")->isChecked());
        }
        // The closing page has no "Next", so the fifth pass must not look for it to click.
        if (page < 4)
            button("Next")->click();
    }
    EXPECT_EQ(asked, expected);
    // The closing page lists example names; they must be those the name guide gives for the same
    // answers, in the same order.
    QStringList listed;
    for (QLabel *label : controls<QLabel>("Example name"))
        listed.append(label->text());
    QStringList guide;
    for (const auto &line : FO::NameGuide::lines(o().setup()))
        guide.append(line.first);
    EXPECT_EQ(listed, guide);
    EXPECT_FALSE(guide.isEmpty());
    EXPECT_FALSE(button("Next"));
    EXPECT_TRUE(button("Back"));

    // Counted before the switch, to show that the custom design keeps as many levels as the guided
    // answers convert to.
    const int levels = o().setup().toCustom().steps.size();
    button("Build My Own from These Answers…")->click();
    EXPECT_EQ(o().mode(), FO::Organiser::Mode::build);
    EXPECT_EQ(o().buildStep(), 2);
    EXPECT_EQ(o().buildFrom(), "My Guide Me answers");
    EXPECT_TRUE(o().setup().custom);
    EXPECT_EQ(o().setup().steps.size(), levels);
    // The organiser also keeps the design that came from the guide, which equals the current one
    // until something is changed.
    EXPECT_EQ(o().fromGuide(), o().setup());
}

// A screen reader toggles an answer's card without a click: the answers take it all the same.
TEST_F(OrganiserSheet, anAnswerCardToggledByAScreenReaderIsTheAnswer)
{
    button("Next")->click();
    ASSERT_EQ(control<QLabel>("Question")->text(), "Who's shooting?");
    // The list is built before the first pass: with a team set it is {false, true}. The answer is
    // thus switched away and then back, and both passes make a real change.
    for (const bool team : {!o().setup().team, o().setup().team}) {
        screenReaderToggles(button(team ? "A team" : "Just me"));
        EXPECT_EQ(o().setup().team, team);
        EXPECT_TRUE(button(team ? "A team" : "Just me")->isChecked());
    }
}

TEST_F(OrganiserSheet, rowsOfACustomDesignPickRenameAndTakeFoldersInside)
{
    o().setSetup(FO::Setup::recommended().toCustom());
    o().setMode(FO::Organiser::Mode::build);
    QTreeWidget *tree = control<QTreeWidget>("Main drive folders");
    // Looks the row up afresh on each call instead of keeping a pointer, since a change of answers
    // may rebuild the tree. Matching the start is enough because a row may show more after the
    // day's number.
    auto row = [tree](const QString &name) {
        const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchRecursive | Qt::MatchStartsWith);
        return found.isEmpty() ? nullptr : found.first();
    };
    auto click = [tree](QTreeWidgetItem *item) {
        // The row's rectangle is in viewport coordinates, so the row is scrolled into view before
        // its centre is clicked.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    ASSERT_TRUE(row("Day 1") && row("Day 2"));
    // The key names the folder whatever its text is, so it still finds this row after the rename.
    const QString dayKey = row("Day 1")->data(0, TreePane::keyRole).toString();
    ASSERT_FALSE(dayKey.isEmpty());

    click(row("Day 2"));
    EXPECT_EQ(o().selected(), std::nullopt) << "a faint example never picks";
    click(row("Day 1"));
    EXPECT_EQ(o().selected(), dayKey);
    // A second click on the picked row lets it go, so one more click is needed before renaming.
    click(row("Day 1"));
    EXPECT_EQ(o().selected(), std::nullopt);

    click(row("Day 1"));
    button("Rename")->click();
    const QString dayName = row("Day 1")->text(0);
    // The field holds the bare name "Day", while the row adds the number. "Shown as" gives the
    // full form and follows the typing before "Done" is pressed.
    EXPECT_EQ(control<QLineEdit>("Folder name")->text(), "Day");
    EXPECT_EQ(control<QLabel>("Shown as")->text(), "shown as " + dayName);
    control<QLineEdit>("Folder name")->setText("Session");
    EXPECT_EQ(control<QLabel>("Shown as")->text(), "shown as " + QString(dayName).replace("Day", "Session"));
    // The path part is dropped on "Done": "../Session" becomes "Session", and the row then reads
    // "Session 1".
    control<QLineEdit>("Folder name")->setText("../Session");
    button("Done")->click();
    // Found by key, because the text is the very thing that changed.
    QString renamed;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, TreePane::keyRole).toString() == dayKey)
            renamed = (*it)->text(0);
    EXPECT_TRUE(renamed.contains("Session 1")) << renamed.toStdString();
    EXPECT_FALSE(renamed.contains("..") || renamed.contains('/'));
    EXPECT_EQ(o().renaming(), std::nullopt);

    button("Add a Folder Inside")->click();
    const std::optional<QString> first = o().selected();
    EXPECT_FALSE(control<QLabel>("Shown as")) << "an added folder's name is all its own";
    button("Done")->click();
    // Adding a folder moves the pick to the new one. The day is picked again so that the second
    // folder goes in beside the first; the keys then end in ":0" and ":1".
    o().setSelected(dayKey);
    button("Add a Folder Inside")->click();
    ASSERT_TRUE(first && o().selected());
    EXPECT_TRUE(first->endsWith(":0"));
    EXPECT_TRUE(o().selected()->endsWith(":1"));
    // A new folder is picked and has its name open for editing straight away.
    EXPECT_EQ(o().renaming(), o().selected());
}

// A project that has a plan opens on its pathway, with nothing glowing yet; answers that
// are not a pathway of one's own never pick, so never show the pointer either.
TEST(OrganiserTreeRows, thePointerTintsOnlyRowsThatPick)
{
    for (const bool planned : {true, false}) {
        SCOPED_TRACE(planned ? "a pathway" : "guided answers");
        Defaults settings;
        // With a plan the sheet opens on the tree. Without one it gets nullopt and starts before
        // any way of working is chosen.
        FolderOrganiserSheet sheet{{.name = "Gala", .mainPlace = "Computer", .days = 2,
                                    .plan = planned ? std::optional(FO::Setup::recommended().folderPlan()) : std::nullopt},
                                   {}, {}, nullptr, settings};
        sheet.show();
        // Guided answers show their tree from the "kind" question on, so the sheet is brought
        // there first.
        if (!planned) {
            shownControls(sheet, "Guide Me").first()->click();
            while (sheet.organiser().currentKey() != "kind")
                shownControls(sheet, "Next").first()->click();
        }
        QTreeWidget *tree = shownControls<QTreeWidget>(sheet, "Main drive folders").first();
        auto row = [tree](const QString &name) {
            return tree->findItems(name, Qt::MatchRecursive | Qt::MatchStartsWith).first();
        };
        // Moves the pointer without pressing a button, so only the hover tint is tested.
        auto pointAt = [tree](QTreeWidgetItem *item) {
            QTest::mouseMove(tree->viewport(), tree->visualItemRect(item).center());
        };
        const QColor clear = Qt::transparent;
        pointAt(row("Day 1"));
        EXPECT_EQ(row("Day 1")->background(0).color(), planned ? TreePane::hoverColour() : clear);
        pointAt(row("Day 2"));
        // Leaving "Day 1" takes its tint away, and "Day 2" gains none even where "Day 1" did.
        EXPECT_EQ(row("Day 1")->background(0).color(), clear);
        EXPECT_EQ(row("Day 2")->background(0).color(), clear) << "a faint example never picks";
    }
}

// A place names a drive and a folder the user chose: a drive no longer plugged in, or a
// folder named with a line break or markup, is shown as it is, on one line, as text.
TEST(OrganiserPlaces, areShownAsTheyAreAndNeverInterpreted)
{
    Defaults settings;
    FolderOrganiserSheet sheet{{.name = "Gala",
                                .mainPlace = "Work SSD (not plugged in) \u203A Jobs\n<b>2027</b>",
                                .backupPlace = "Backup\u0007Drive",
                                .days = 1},
                               {}, {}, nullptr, settings};
    sheet.show();
    shownControls(sheet, "Build My Own").first()->click();
    sheet.organiser().setBuildStep(99);
    shownControls(sheet, "Backup drive").first()->click();
    for (const char *name : {"Project folder", "Backup place", "Main place", "Backup"}) {
        SCOPED_TRACE(name);
        const QList<ElidedLabel *> found = shownControls<ElidedLabel>(sheet, name);
        // Each name must belong to exactly one label, or the checks below could miss a second one.
        ASSERT_EQ(found.size(), 1);
        // A QLabel left on automatic format would take "<b>" as markup; plain text shows the tag
        // as typed.
        EXPECT_EQ(found.first()->textFormat(), Qt::PlainText);
        // The full text and the possibly shortened text on screen are checked separately, as
        // either could let a control character through. '\a' is the bell, U+0007.
        EXPECT_FALSE(found.first()->fullText().contains('\n') || found.first()->fullText().contains('\a'));
        EXPECT_FALSE(found.first()->text().contains('\n') || found.first()->text().contains('\a'));
    }
    EXPECT_TRUE(shownControls<ElidedLabel>(sheet, "Main place").first()->fullText().contains("<b>2027</b>"));
    // The bell is replaced by its visible symbol: U+0007 becomes U+2407, so the name still shows
    // that something was there.
    EXPECT_TRUE(shownControls<ElidedLabel>(sheet, "Backup").first()->fullText().contains("Backup\u2407Drive"));
}

} // namespace
