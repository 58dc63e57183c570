/*
 * Checks what the sheet shows for each kind of job and how its controls answer to changes. Each
 * sheet test starts from a form, opens the view through the fixture and finds controls by their
 * accessible names, so renaming one of those breaks the tests as surely as removing the control.
 * shown() gives an empty text for a hidden or absent label, which is how the tests tell that a
 * warning isn't on screen. The last test needs no sheet and checks the prompt texts themselves.
 */
#include "tests/Korvelo/ProjectSheet/NewProjectSheetFixture.h"

#include "Korvelo/ProjectSheet/DeliveryTree.h"
#include "Korvelo/ProjectSheet/NewProjectPrompts.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

TEST_F(NewProjectSheet, VideoJobsShowTheVideoPromptSortingFoldersAndClipTexts)
{
    NewProjectForm form = newForm("", june11);
    form.video = true;
    // Both sections are opened from the start, so the test can check the folders' text field
    // without clicking anything.
    auto view = sheet(form, {.briefOpen = true, .collectionsStartOpen = true});
    view->show();
    EXPECT_EQ(control<QPlainTextEdit>(*view, "Prompt")->toPlainText(), NewProjectPrompts::video());
    ASSERT_NE(control<QToolButton>(*view, "Sorting Folders"), nullptr);
    EXPECT_TRUE(control<QPlainTextEdit>(*view, "Sorting Folders")->isVisibleTo(view.get())) << "starts open";
    // Collections, folder plan and catalogue belong to photo jobs, so a video sheet doesn't build
    // these controls at all: control() returns null, which it wouldn't for a hidden one.
    EXPECT_EQ(control<QToolButton>(*view, "Lightroom Collections"), nullptr);
    EXPECT_EQ(control<QGroupBox>(*view, "Folders"), nullptr);
    EXPECT_EQ(control<QGroupBox>(*view, "Lightroom catalogue"), nullptr);
    EXPECT_TRUE(shown<QLabel>(*view, "Folder layout").startsWith("Folders: Video \u203A Day 1"));

    auto *backupOn = control<QCheckBox>(*view, "Back up every clip as it's copied");
    ASSERT_NE(backupOn, nullptr);
    EXPECT_EQ(shown<QLabel>(*view, "One copy"), "");
    // The warning appears only once the backup is off, so it is read before and after.
    backupOn->setChecked(false);
    EXPECT_EQ(shown<QLabel>(*view, "One copy"), "Only one copy of each clip will exist.");
}

TEST_F(NewProjectSheet, EventsShowTheEventPromptCollectionsAndWhyNoCatalogue)
{
    auto view = sheet(newForm("", june11));
    view->show();
    EXPECT_EQ(control<QPlainTextEdit>(*view, "Prompt")->toPlainText(), NewProjectPrompts::event());
    EXPECT_NE(control<QToolButton>(*view, "Lightroom Collections"), nullptr);
    EXPECT_FALSE(control<DeliveryTree>(*view, "Delivery collections")->isVisibleTo(view.get())) << "starts folded";
    // The label has to show the form's own reason, so the text is compared with the form and not
    // spelled out here.
    EXPECT_EQ(shown<QLabel>(*view, "Why no catalogue"), *view->form().catalogUnavailable);
    EXPECT_EQ(shown<QLabel>(*view, "Folder plan"), "The usual folders");
    // The button exists but stays hidden, since the plan is already the usual one and there is
    // nothing to go back to.
    EXPECT_EQ(control<QPushButton>(*view, "Use the Usual Folders")->isVisibleTo(view.get()), false);
    EXPECT_NE(control<QCheckBox>(*view, "Back up every photo as it's copied"), nullptr);
    EXPECT_EQ(shown<QLabel>(*view, "Name hint"),
              "Type the project's name above, e.g. Spring Leaders Summit, to create it.");
    // The dash stands in for the name that hasn't been typed yet.
    EXPECT_EQ(shown<QLabel>(*view, "Project"), "Project: \u2013  \u00B7  11-Jun-2025");
    EXPECT_TRUE(control<QPushButton>(*view, "Create Project")->isEnabled()) << "an empty name doesn't disable it";
}

TEST_F(NewProjectSheet, TheDateStyleAndDatedNameWarning)
{
    // The name already has a year in it, which brings up the warning about a second date.
    auto view = sheet(newForm("Gala 2025", june11));
    view->show();
    EXPECT_FALSE(shown<QLabel>(*view, "Date in name").isEmpty());
    auto *style = control<QComboBox>(*view, "Date style");
    // The choices are shown as the form's own first day written in each style, not as format
    // names.
    EXPECT_EQ(style->itemText(0), "11-Jun-2025");
    EXPECT_EQ(style->itemText(1), "2025-06-11");
    style->setCurrentIndex(1);
    EXPECT_EQ(Defaults::standard().stringValue(Project::dateStyleKey), "iso") << "written at once";
    EXPECT_EQ(shown<QLabel>(*view, "Folder"), "Folder: Gala2025_2025-06-11");
    // Without a date the style has nothing to act on and the warning no longer applies. The folder
    // name also gets its space back: "Gala 2025" instead of "Gala2025".
    control<QCheckBox>(*view, "Add the date to the folder name")->setChecked(false);
    EXPECT_FALSE(style->isEnabled());
    EXPECT_EQ(shown<QLabel>(*view, "Date in name"), "");
    EXPECT_EQ(shown<QLabel>(*view, "Folder"), "Folder: Gala 2025");
}

TEST_F(NewProjectSheet, AFirstDayPickedByHandOutlivesTheCardGuess)
{
    const QString card = path("EOS_DIGITAL");
    TestFiles::put(card + "/DCIM/100CANON/IMG_0001.CR3", "raw");
    // This call replaces the whole list, so the system disk has to be named again beside the card.
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(card, "tmpfs")});
    auto view = sheet(newForm("", june11));
    // The spy is attached before show() so that it is listening before the sheet can start looking
    // at the cards.
    QSignalSpy looked(view.get(), &NewProjectView::cardsLooked);
    view->show();
    // The day is picked before the event loop runs in wait(), so the result of the card search
    // arrives after the choice and has its chance to overwrite it.
    control<QDateEdit>(*view, "First day")->setDate(QDate(2025, 7, 2));
    ASSERT_TRUE(looked.wait());
    EXPECT_EQ(view->form().firstDay, QDate(2025, 7, 2).startOfDay());
    EXPECT_TRUE(view->form().dateTouched);
}

TEST_F(NewProjectSheet, EveryPartFilledInFromAReplyMustBeTickedBeforeCreating)
{
    auto view = sheet(newForm("", june11));
    // Two days from 2 July end on 3 July, and one line under "Day 1" makes one collection. Those
    // texts are the names of the checkboxes ticked below.
    view->applyReply({"Spring Gala", QDate(2025, 7, 2).startOfDay(), 2, {"Day 1", "Keynote"}});
    view->show();
    EXPECT_EQ(control<QLineEdit>(*view, "Project name")->text(), "Spring Gala");
    EXPECT_EQ(view->form().firstDay, QDate(2025, 7, 2).startOfDay());
    auto *create = control<QPushButton>(*view, "Create Project");
    EXPECT_FALSE(create->isEnabled());
    EXPECT_EQ(shown<QLabel>(*view, "Tick first"), "Tick each part filled in from the reply first");
    for (const QString &part : QStringList{"Name: Spring Gala", "Dates: 02-Jul-2025 to 03-Jul-2025, 2 days", "Day 1: 1 collection"})
        control<QCheckBox>(*view, part)->setChecked(true);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(shown<QLabel>(*view, "Tick first"), "");
}

TEST(NewProjectPrompts, AskForTheReplyFormatLineByLine)
{
    const QStringList event = NewProjectPrompts::event().split('\n');
    // The size is asserted first because the indexes below need those lines to exist. They count
    // from 0, so 21 is the last of 22 lines, and a line added to the prompt moves every index
    // after it.
    ASSERT_EQ(event.size(), 22);
    EXPECT_EQ(event[9], "- If the event's name or a date isn't stated, write Unconfirmed. Put anything you're unsure of "
                        "on a Check line; never guess.");
    EXPECT_EQ(event[18], "<one collection per line>");
    EXPECT_EQ(event[21], "Check: <one line per thing to double-check>");
    const QStringList video = NewProjectPrompts::video().split('\n');
    ASSERT_EQ(video.size(), 24);
    EXPECT_EQ(video[2], "I'm the videographer. I want a folder for each kind of footage I'll sort my clips into, day by day.");
    EXPECT_EQ(video[20], "<one folder per line>");
}
