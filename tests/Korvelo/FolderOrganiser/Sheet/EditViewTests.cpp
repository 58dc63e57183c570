/*
 * Plays a user on the folder-tweaking page: it finds controls by accessible name among those
 * showing, clicks or fills them, and checks both the organiser's answers and the page that follows
 * from them. A null control is therefore how a test sees that something is hidden. Tests start
 * where Guide Me ends, with the page already open. "Use These Folders" closes the path by handing
 * a plan to the driver, which keeps it in `used`, so plan checks come after that click.
 */
#include "Korvelo/FolderOrganiser/Sheet/EditView.h"

#include "tests/Korvelo/FolderOrganiser/Sheet/OrganiserSheetDriver.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using SetupKind = FO::Setup::Kind;

// The sheet reached "Tweak Your Folders" from the end of Guide Me.
class TweakYourFolders : public OrganiserSheetDriver
{
protected:
    void SetUp() override
    {
        OrganiserSheetDriver::SetUp();
        button("Guide Me")->click();
        // button() returns null once no "Next" shows, which ends the loop on the last page.
        while (button("Next"))
            button("Next")->click();
        button("Tweak These Folders\u2026")->click();
    }

    // Triggers the first menu entry whose text matches exactly. FAIL() leaves just this helper, so
    // the test carries on after a missing item.
    void addFolder(const QString &item)
    {
        for (QAction *action : button("Add a Folder\u2026")->menu()->actions())
            if (action->text() == item)
                return action->trigger();
        FAIL() << "no menu item " << item.toStdString();
    }
    // With no extras the index is -1, for which value() gives a default Extra, so a comparison
    // fails instead of crashing.
    FO::Setup::Extra lastExtra() { return o().setup().extras.value(o().setup().extras.size() - 1); }
};

TEST_F(TweakYourFolders, showsTheSwitchesTheAnswersCanUse)
{
    // `shown` is collected in this order, so the expected lists below must keep it too.
    const QStringList switches = {"A folder for each day", "A folder for each photographer",
                                  "Name cards by photographer", "A folder for each camera",
                                  "A Finished photos folder", "A Selects folder"};
    const struct
    {
        SetupKind kind;
        bool team;
        int days;
        QStringList shown;
    } cases[] = {
        {SetupKind::event, true, 1, {"A folder for each photographer", "Name cards by photographer",
                                "A folder for each camera", "A Finished photos folder", "A Selects folder"}},
        {SetupKind::event, true, 2, switches},
        {SetupKind::wedding, true, 2, {"A folder for each day", "Name cards by photographer", "A Finished photos folder",
                                  "A Selects folder"}},
        {SetupKind::event, false, 1, {"Name cards by photographer", "A folder for each camera",
                                 "A Finished photos folder", "A Selects folder"}},
    };
    for (const auto &each : cases) {
        // perPerson follows team here, so a case with a team also has folders per photographer
        // switched on.
        change([&each](FO::Setup &answers) {
            answers.kind = each.kind;
            answers.team = answers.perPerson = each.team;
            answers.days = each.days;
        });
        QStringList shown;
        for (const QString &name : switches)
            if (control<QCheckBox>(name))
                shown.append(name);
        EXPECT_EQ(shown, each.shown) << int(each.kind) << each.team << each.days;
    }

    // The last case is still in force: an event shot alone over one day, where the camera switch
    // shows.
    control<QCheckBox>("A folder for each camera")->click();
    EXPECT_FALSE(o().setup().perCamera);
    EXPECT_FALSE(control<QCheckBox>("A folder for each camera")->isChecked());
    button("Use These Folders")->click();
    ASSERT_TRUE(used);
    for (const FolderPlan::Step &step : used->steps)
        EXPECT_NE(step.kind, FolderPlan::Step::Kind::camera);
    // An empty list of steps would pass the loop above without checking anything.
    EXPECT_FALSE(used->steps.isEmpty());
}

TEST_F(TweakYourFolders, noBackupHidesEveryBackedUpBoxUntilAnotherModeBringsThemBack)
{
    addFolder("Private");
    addFolder("Exports to Sort");
    // The menu says "Sort" but the folder is named "sort"; the plan check further down relies on
    // the same spelling.
    EXPECT_EQ(lastExtra().name, "Exports to sort");
    // Gives one mark per box showing, so hidden boxes leave the list empty rather than false.
    auto backedUp = [this] {
        QList<bool> marks;
        for (QCheckBox *box : controls<QCheckBox>("Backed up"))
            marks.append(box->isChecked());
        return marks;
    };
    EXPECT_EQ(backedUp(), (QList<bool>{true, false}));

    control<QRadioButton>("No backup")->click();
    EXPECT_EQ(o().setup().backupMode, FO::Setup::BackupMode::none);
    EXPECT_TRUE(backedUp().isEmpty());
    control<QRadioButton>("To both drives at once")->click();
    // The marks come back as they were: Private ticked, the exports folder not.
    EXPECT_EQ(backedUp(), (QList<bool>{true, false}));

    button("Use These Folders")->click();
    ASSERT_TRUE(used);
    EXPECT_TRUE(used->backupTogether);
    EXPECT_TRUE(used->topFolders.contains("Private"));
    EXPECT_TRUE(used->topFolders.contains("Exports to sort"));
}

// A screen reader checks a backup mode without a click: the answers take it all the same.
TEST_F(TweakYourFolders, aBackupModeCheckedByAScreenReaderIsTheAnswer)
{
    const struct
    {
        QString choice;
        FO::Setup::BackupMode mode;
    } cases[] = {{"No backup", FO::Setup::BackupMode::none},
                 {"To both drives at once", FO::Setup::BackupMode::together},
                 {"After it's on the computer (fastest)", FO::Setup::BackupMode::after}};
    for (const auto &each : cases) {
        screenReaderToggles(control<QRadioButton>(each.choice));
        EXPECT_EQ(o().setup().backupMode, each.mode) << each.choice.toStdString();
    }
}

TEST_F(TweakYourFolders, aPastedListFromAnySystemBecomesTheClientsFolders)
{
    addFolder("The Client's Own Folders\u2026");
    QPlainTextEdit *paste = control<QPlainTextEdit>("Client's folder names");
    ASSERT_TRUE(paste);
    EXPECT_EQ(paste->toPlainText(), EditView::examplePaste());
    // Covers Windows line ends, outer spaces, a blank line and a path. " Main Stage " loses its
    // spaces, the blank line is dropped, "../x" is cut to "x", and the ampersand stays.
    paste->setPlainText(" Main Stage \r\n\r\n../x\r\nMeet & Greet\r\n");
    button("Add")->click();

    const QStringList names = {"Main Stage", "x", "Meet & Greet"};
    EXPECT_EQ(lastExtra().name, "Client's folders");
    EXPECT_EQ(lastExtra().kids, names);
    EXPECT_FALSE(control<QPlainTextEdit>("Client's folder names"));
    QTreeWidget *tree = control<QTreeWidget>("Main drive folders");
    EXPECT_FALSE(tree->findItems("Meet & Greet", Qt::MatchRecursive).isEmpty());

    button("Use These Folders")->click();
    ASSERT_TRUE(used);
    EXPECT_EQ(used->inside.value("Client's folders"), names);

    addFolder("The Client's Own Folders\u2026");
    // With a list already added, the box reopens on the client's names instead of the example.
    EXPECT_TRUE(control<QPlainTextEdit>("Client's folder names")->toPlainText().contains("Meet & Greet"));
    button("Back to the Questions")->click();
    EXPECT_EQ(o().mode(), FO::Organiser::Mode::guide);
    EXPECT_EQ(lastExtra().kids, names);
    button("Tweak These Folders\u2026")->click();
    EXPECT_TRUE(button("Add a Folder\u2026"));
}

TEST_F(TweakYourFolders, aFolderNamedByYouOpensItsNameInTheTree)
{
    addFolder("A Folder (named by you)");
    addFolder("A Folder (named by you)");
    const QList<FO::Setup::Extra> extras = o().setup().extras;
    ASSERT_EQ(extras.size(), 2);
    EXPECT_EQ(extras.at(0).name, "New Folder");
    EXPECT_EQ(extras.at(1).name, "New Folder");
    // Two folders may share a name, so the id tells them apart; picking and renaming go by key and
    // land on the newer one.
    EXPECT_NE(extras.at(0).id, extras.at(1).id);
    EXPECT_EQ(o().selected(), extras.at(1).key());
    EXPECT_EQ(o().renaming(), extras.at(1).key());
}

} // namespace
