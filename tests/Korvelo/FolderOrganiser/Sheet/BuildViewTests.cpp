#include "Korvelo/FolderOrganiser/Sheet/BuildView.h"

#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/FolderOrganiser/Presets.h"
#include "Korvelo/FolderOrganiser/Sheet/OptionCard.h"
#include "Korvelo/FolderOrganiser/Sheet/OrganiserView.h"
#include "Korvelo/FolderOrganiser/Sheet/StepRow.h"
#include "tests/Korvelo/FolderOrganiser/Sheet/OrganiserSheetDriver.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Kind = FO::Step::Kind;
using BackupMode = FO::Setup::BackupMode;

QStringList cardNames(const QList<OptionCard *> &cards)
{
    QStringList names;
    for (OptionCard *card : cards)
        names.append(card->accessibleName());
    return names;
}

// The sheet on a project with a backup, in Build My Own from the start screen.
class BuildMyOwn : public OrganiserSheetDriver
{
protected:
    void SetUp() override
    {
        OrganiserSheetDriver::SetUp();
        button("Build My Own")->click();
    }

    QString pageTitle() { return control<QLabel>("Page title")->text(); }
    // Next or Back, as a user would, until the page shows.
    void goTo(const QString &key)
    {
        const QStringList keys = BuildView::keysShown(o());
        while (o().currentKey() != key)
            button(keys.indexOf(o().currentKey()) < keys.indexOf(key) ? "Next" : "Back")->click();
        ASSERT_EQ(pageTitle(), BuildView::title(key));
    }
    QList<OptionCard *> allCards()
    {
        QList<OptionCard *> shown;
        for (OptionCard *card : sheet.findChildren<OptionCard *>())
            if (card->isVisibleTo(&sheet))
                shown.append(card);
        return shown;
    }
    OptionCard *card(const QString &name) { return control<OptionCard>(name); }
};

TEST(BuildMyOwnPages, followTheQuestionsTheOpeningLeavesOpen)
{
    const struct
    {
        const char *opening;
        bool inProject;
        bool backup;
        QStringList keys;
    } openings[] = {
        {"outside a project", false, false, {"start", "cards", "dest", "backup", "path", "organise", "selects", "check"}},
        {"a project with a backup", true, true, {"start", "backup", "path", "organise", "selects", "check"}},
        {"a project without one", true, false, {"start", "path", "organise", "selects", "check"}},
    };
    for (const auto &each : openings) {
        SCOPED_TRACE(each.opening);
        Defaults settings;
        FO::Organiser o(settings);
        o.inProject = each.inProject;
        o.projectHasBackup = each.backup;
        OrganiserView view(o, settings);
        view.show();
        auto shown = [&view](const QString &name) {
            const QList<QWidget *> found = shownControls<QWidget>(view, name);
            return found.isEmpty() ? nullptr : found.first();
        };
        static_cast<QPushButton *>(shown("Build My Own"))->click();
        const int count = int(each.keys.size());
        QStringList keys;
        for (int page = 0; page < count; ++page) {
            keys.append(o.currentKey());
            EXPECT_EQ(static_cast<QLabel *>(shown("Page title"))->text(), BuildView::title(o.currentKey()));
            EXPECT_EQ(static_cast<QLabel *>(shown("Page counter"))->text(),
                      QStringLiteral("Step %1 of %2").arg(page + 1).arg(count));
            EXPECT_EQ(shownControls<QLabel>(view, "Page mark").size(), count);
            EXPECT_EQ(bool(shown("Back")), page > 0);
            if (page < count - 1)
                static_cast<QPushButton *>(shown("Next"))->click();
        }
        EXPECT_EQ(keys, each.keys);
        EXPECT_FALSE(shown("Next")) << "the check page is the last";

        o.setBuildStep(count + 5);
        EXPECT_EQ(o.currentKey(), "check");
        EXPECT_EQ(static_cast<QLabel *>(shown("Page title"))->text(), "Check where a photo lands");
        static_cast<QPushButton *>(shown("Back"))->click();
        EXPECT_EQ(o.currentKey(), "selects");
    }
}

TEST(BuildMyOwnStart, listsTheBuiltInsThenPresetsAndKeepsTheEarlierAnswers)
{
    Defaults settings;
    FO::Setup twoDays = FO::Setup::blank();
    twoDays.steps = {FO::Step::made(Kind::day), FO::Step::made(Kind::day)};
    for (const char *name : {"b", "A"})
        FO::Presets::save(name, FO::Setup::recommended(), settings);
    FO::Presets::save("a", twoDays, settings);
    FO::Organiser o(settings);
    OrganiserView view(o, settings);
    view.show();
    auto shown = [&view]<typename Widget = QPushButton>(const QString &name) {
        const QList<Widget *> found = shownControls<Widget>(view, name);
        return found.isEmpty() ? nullptr : found.first();
    };
    shown("Build My Own")->click();
    QStringList listed;
    for (OptionCard *card : view.findChildren<OptionCard *>())
        if (card->isVisibleTo(&view))
            listed.append(card->accessibleName());
    EXPECT_EQ(listed, (QStringList{"Blank", "An event", "Weddings", "Something simple", "Big conference (example)",
                                   "A", "a", "b"}));
    EXPECT_TRUE(shown("Blank")->isChecked());

    for (const char *answer : {"Both cards and drives", "An external drive", "To both drives at once"}) {
        shown("Next")->click();
        shown(answer)->click();
    }
    while (o.currentKey() != "start")
        shown("Back")->click();
    shown("An event")->click();
    EXPECT_TRUE(shown("An event")->isChecked());
    shown("Blank")->click();
    FO::Setup expected = FO::Setup::blank();
    expected.cards = FO::Setup::Cards::mix;
    expected.destExternal = true;
    expected.backupMode = BackupMode::together;
    EXPECT_EQ(o.setup(), expected);
    EXPECT_EQ(o.buildFrom(), "Blank");

    // A preset may hold a kind twice: both rows show, and the kind is not offered again.
    shown("a")->click();
    o.setBuildStep(BuildView::stepOf(o, "path"));
    EXPECT_EQ(shownControls<StepRow>(view, FO::Step::title().value(Kind::day)).size(), 2);
    EXPECT_TRUE(shownControls<QPushButton>(view, FO::Step::title().value(Kind::day)).isEmpty());
}

TEST_F(BuildMyOwn, returnActsAsNextUntilTheLastPage)
{
    const QStringList keys = BuildView::keysShown(o());
    for (qsizetype page = 1; page < keys.size(); ++page) {
        QTest::keyClick(&sheet, Qt::Key_Return);
        EXPECT_EQ(o().currentKey(), keys.at(page));
    }
    EXPECT_TRUE(sheet.isVisible()) << "nothing else took the key";
}

// A page made afresh under the pointer keeps the keyboard on its Next: the focus must not
// fall to the footer, whose "Use These Folders" would then take Return and close the sheet.
TEST_F(OrganiserSheetDriver, afterAClickOnNextReturnStillGoesOn)
{
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    for (const char *screen : {"Build My Own", "Guide Me"}) {
        SCOPED_TRACE(screen);
        if (button("Start Again"))
            button("Start Again")->click();
        button(screen)->click();
        const QString first = o().currentKey();
        QTest::mouseClick(button("Next"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QString second = o().currentKey();
        EXPECT_NE(second, first);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->accessibleName(), "Next");
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_NE(o().currentKey(), second);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(used);
    }
}

TEST_F(BuildMyOwn, guideMeAnswersAreOfferedFirstOnceHandedOver)
{
    button("Start Again")->click();
    button("Guide Me")->click();
    while (button("Next"))
        button("Next")->click();
    button("Build My Own from These Answers\u2026")->click();
    EXPECT_EQ(pageTitle(), "How should photos come in?");
    EXPECT_EQ(control<QLabel>("Page counter")->text(), "Step 3 of 6");
    goTo("start");
    EXPECT_EQ(cardNames(allCards()).first(), "My Guide Me answers");
    EXPECT_TRUE(card("My Guide Me answers")->isChecked());
}

// A screen reader toggles a starting point's card without a click: the design starts from
// it all the same.
TEST_F(BuildMyOwn, aStartingPointToggledByAScreenReaderIsTheOneBuiltFrom)
{
    goTo("start");
    QStringList names = cardNames(allCards());
    ASSERT_GE(names.size(), 2);
    std::ranges::reverse(names);
    for (const QString &name : names) {
        if (card(name)->isChecked())
            continue;
        screenReaderToggles(card(name));
        EXPECT_EQ(o().buildFrom(), name);
        EXPECT_TRUE(card(name)->isChecked()) << name.toStdString();
    }
}

TEST_F(BuildMyOwn, theCheckPageFollowsTheImaginaryPhotoDownThePathway)
{
    goTo("path");
    for (Kind kind : {Kind::day, Kind::rated, Kind::camera})
        button(FO::Step::title().value(kind))->click();
    control<QCheckBox>("A folder per star inside")->click();
    control<QToolButton>("Move up", control<StepRow>(FO::Step::title().value(Kind::camera)))->click();
    goTo("check");

    QStringList photos;
    for (QRadioButton *choice : sheet.findChildren<QRadioButton *>())
        if (choice->isVisibleTo(&sheet) && choice->text().startsWith("A photo"))
            photos.append(choice->text());
    EXPECT_EQ(photos, (QStringList{"A photo taken on the 14th, from camera A", "A photo taken on the 15th, from camera B"}));
    EXPECT_FALSE(control<QCheckBox>("A JPEG"));
    control<QRadioButton>("3 stars in the camera")->click();
    EXPECT_EQ(o().sample().stars, 3);

    QStringList landing;
    for (QLabel *folder : controls<QLabel>("Folder on the way"))
        landing.append(folder->text());
    QLabel *last = control<QLabel>("Lands in");
    ASSERT_TRUE(last);
    landing.append(last->text());
    EXPECT_EQ(landing, (QStringList{"SpringGala_10-Jun-2027", "RAWS", "Day 1 - 14th", "Camera A (Z8 1123)",
                                    "Rated in camera", "3 stars"}));
    EXPECT_TRUE(last->font().weight() > QFont::Normal);
    EXPECT_EQ(last->palette().color(QPalette::WindowText), TreePane::rawTint());
    EXPECT_EQ(control<ElidedLabel>("Backup")->fullText(), "\u2026and its backup goes to the same folders on Computer \u203A Backups.");
    change([](FO::Setup &answers) { answers.backupMode = BackupMode::none; });
    EXPECT_FALSE(control<ElidedLabel>("Backup"));
}

// A screen reader checks the imaginary photo's choices without a click: it follows them.
TEST_F(BuildMyOwn, theCheckPagesChoicesCheckedByAScreenReaderChangeThePhoto)
{
    goTo("path");
    for (Kind kind : {Kind::day, Kind::rated})
        button(FO::Step::title().value(kind))->click();
    goTo("check");
    const struct
    {
        QString choice;
        std::function<bool(const FO::Sample &)> taken;
    } cases[] = {
        {"3 stars in the camera", [](const FO::Sample &sample) { return sample.stars == 3; }},
        {"No stars", [](const FO::Sample &sample) { return sample.stars == 0; }},
        {BuildView::describe(o().setup(), true), [](const FO::Sample &sample) { return sample.second; }},
        {BuildView::describe(o().setup(), false), [](const FO::Sample &sample) { return !sample.second; }},
    };
    for (const auto &each : cases) {
        screenReaderToggles(control<QRadioButton>(each.choice));
        EXPECT_TRUE(each.taken(o().sample())) << each.choice.toStdString();
    }
}

TEST(BuildMyOwnCheck, describesTheTwoExamplePhotos)
{
    const struct
    {
        QList<Kind> steps;
        QString first;
        QString second;
    } cases[] = {
        {{}, "A photo ", "A photo "},
        {{Kind::day, Kind::person, Kind::batch, Kind::camera},
         "A photo taken on the 14th, by Maya, in batch 01 Keynote, from camera A",
         "A photo taken on the 15th, by Tomas, in batch 02 Break-out, from camera B"},
        {{Kind::locked, Kind::card, Kind::date, Kind::rated, Kind::day}, "A photo off card 1, taken on the 14th",
         "A photo off card 2, taken on the 15th"},
    };
    for (const auto &each : cases) {
        FO::Setup setup = FO::Setup::blank();
        for (Kind kind : each.steps)
            setup.steps.append(FO::Step::made(kind));
        EXPECT_EQ(BuildView::describe(setup, false), each.first);
        EXPECT_EQ(BuildView::describe(setup, true), each.second);
    }
}

TEST_F(BuildMyOwn, theFoldersPageAddsTopFoldersAndAPastedListCleaned)
{
    goTo("organise");
    EXPECT_TRUE(control<QLabel>("None. Most jobs don't need any."));
    button("The client's own folders\u2026")->click();
    QPlainTextEdit *paste = control<QPlainTextEdit>("Client's folder names");
    ASSERT_TRUE(paste);
    EXPECT_EQ(paste->toPlainText(), BuildView::examplePaste());
    paste->setPlainText(" Main Stage \r\n\r\n../x\r\nMeet & Greet\r\n");
    button("Add")->click();
    const FO::Setup::Extra client = o().setup().extras.value(0);
    EXPECT_EQ(client.name, "Client's folders");
    EXPECT_EQ(client.kids, (QStringList{"Main Stage", "x", "Meet & Greet"}));
    EXPECT_FALSE(control<QPlainTextEdit>("Client's folder names"));
    EXPECT_FALSE(control<QLabel>("None. Most jobs don't need any."));
    EXPECT_EQ(control<QLabel>("Top folder")->text(), "\u00B7 Client's folders");

    button("A folder named by you")->click();
    button("A folder named by you")->click();
    const QList<FO::Setup::Extra> extras = o().setup().extras;
    ASSERT_EQ(extras.size(), 3);
    EXPECT_EQ(extras.at(2).name, "New Folder");
    EXPECT_EQ(o().selected(), extras.at(2).key());
    EXPECT_EQ(o().renaming(), extras.at(2).key());
    button("Private")->click();
    EXPECT_EQ(o().setup().extras.last().what, "photos that never go to the client");
}

TEST_F(BuildMyOwn, aFoldersWordIsKeptWhileItsSwitchIsOff)
{
    goTo("organise");
    const QString parent = "Put it all inside a parent folder";
    QLineEdit *called = control<QLineEdit>(parent + ": called");
    ASSERT_TRUE(called);
    EXPECT_EQ(called->text(), "RAWS");
    called->clear();
    QTest::keyClicks(called, "Originals ");
    EXPECT_EQ(o().setup().words.value("raws"), "Originals ");
    control<QCheckBox>(parent)->click();
    EXPECT_FALSE(o().setup().parent);
    EXPECT_FALSE(control<QLineEdit>(parent + ": called"));
    control<QCheckBox>(parent)->click();
    EXPECT_EQ(control<QLineEdit>(parent + ": called")->text(), "Originals");

    called = control<QLineEdit>(parent + ": called");
    called->selectAll();
    QTest::keyClick(called, Qt::Key_Backspace);
    EXPECT_EQ(o().setup().words.value("raws", "unset"), "");
    EXPECT_EQ(o().setup().word("raws"), "RAWS");
}

// The page is not remade under the user's fingers: a trailing space stays until the
// next word comes, and Return still goes on to the next page.
TEST_F(BuildMyOwn, aWordBeingTypedKeepsItsFieldAndReturnGoesOn)
{
    goTo("organise");
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QLineEdit *called = control<QLineEdit>("Put it all inside a parent folder: called");
    called->setFocus();
    called->selectAll();
    QTest::keyClicks(called, "My RAWS ");
    EXPECT_EQ(o().setup().words.value("raws"), "My RAWS ");
    EXPECT_EQ(control<QLineEdit>("Put it all inside a parent folder: called"), called);
    EXPECT_EQ(called->text(), "My RAWS ");
    QTest::keyClick(called, Qt::Key_Return);
    EXPECT_EQ(o().currentKey(), "selects");
}

TEST_F(BuildMyOwn, aHugePasteBecomesFoldersOfLegalNames)
{
    QStringList rooms;
    for (int room = 1; room <= 10000; ++room)
        rooms.append(QStringLiteral("Room %1").arg(room));
    const struct
    {
        const char *paste;
        QString text;
        qsizetype folders;
        qsizetype longestBytes;
    } cases[] = {
        {"ten thousand lines", rooms.join('\n'), 10000, 10},
        {"one line of a megabyte", QString(1 << 20, QLatin1Char('x')), 1, 255},
    };
    goTo("organise");
    for (const auto &each : cases) {
        SCOPED_TRACE(each.paste);
        button("The client's own folders\u2026")->click();
        control<QPlainTextEdit>("Client's folder names")->setPlainText(each.text);
        button("Add")->click();
        const QStringList kids = o().setup().extras.last().kids;
        EXPECT_EQ(kids.size(), each.folders);
        qsizetype longest = 0;
        for (const QString &kid : kids)
            longest = std::max(longest, kid.toUtf8().size());
        EXPECT_EQ(longest, each.longestBytes);
    }
}

} // namespace
