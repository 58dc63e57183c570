/*
 * Checks how the ingest window sizes itself, switches between plain and project ingest and words
 * its steps, without copying a file. Two tests feed tables to the static functions fitHeight and
 * fitted; the others build a window, or a single step on a model of its own, change the model or
 * press a button, and read back what is shown. Defaults, Volumes and the static members of
 * IngestModel are shared by the whole process, so the fixture resets the ones it touches around
 * its tests. Tests that need drives make folders under m_base and announce them through
 * setFakeMounts.
 */
#include "Korvelo/IngestWindow/IngestWindow.h"

#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Wizard/CardsStep.h"
#include "Korvelo/IngestWindow/Shared/IngestModeSwitch.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "Korvelo/IngestWindow/FolderIngest/PMIngestView.h"
#include "Korvelo/IngestWindow/Wizard/ProjectStep.h"
#include "Korvelo/IngestWindow/Wizard/StepCard.h"
#include "Korvelo/IngestWindow/Wizard/WizardCardRow.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "tests/Korvelo/IngestModel/IngestModelFixture.h"
#include "tests/support/Named.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QAbstractButton>
#include <QDir>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class IngestWindowLayout : public IngestModelFixture
{
protected:
    // The base fixture is set up first and torn down last. The two tests that wait for cards from
    // mounted drives turn ignoreVolumes off again before they make their model. A frame left in
    // Defaults would be restored by the next window and change its geometry.
    void SetUp() override
    {
        IngestModelFixture::SetUp();
        IngestModel::ignoreVolumes = true;
        Defaults::standard().remove(IngestWindow::frameKey);
        // Resolves symbolic links in the temporary path, so that the folders built on m_base have
        // real paths when they are announced as mount points.
        m_base = QDir(m_root.path()).canonicalPath();
    }

    void TearDown() override
    {
        IngestModel::ignoreVolumes = false;
        Defaults::standard().remove(IngestWindow::frameKey);
        Defaults::standard().remove(Volumes::rememberedDrivesKey);
        IngestModelFixture::TearDown();
    }

    // Fills in a project in memory and makes nothing on disk: a test creates the folders it needs
    // itself. A project without a backup has backupPath unset, not empty.
    Project projectAt(const QString &folder, const std::optional<QString> &backup = std::nullopt)
    {
        Project made;
        made.name = "Summit";
        made.firstDay = QDateTime(QDate(2024, 6, 14), QTime(0, 0), Qt::LocalTime);
        made.folder = folder;
        made.backupPath = backup;
        return made;
    }

    // isVisibleTo() answers as if the step itself were shown, so the step needn't be on screen,
    // yet labels hidden inside it are left out. The full text is compared because an elided label
    // may paint a shortened one.
    static QStringList placeTexts(const ProjectStep &step)
    {
        QStringList shown;
        for (const ElidedLabel *label : step.findChildren<ElidedLabel *>())
            if (!label->fullText().isEmpty() && label->isVisibleTo(&step))
                shown.append(label->fullText());
        return shown;
    }

    QTemporaryDir m_root;
    QString m_base;
};

} // namespace

// The expected heights are the visible height less 40, held between 560 and 880: 700 gives 660,
// 920 gives just 880, and 580 would give 540 and is raised to 560. Without a screen the height is
// 860.
TEST(IngestWindowFit, TheWizardsIdealHeightFollowsTheScreen)
{
    struct Case
    {
        const char *name;
        std::optional<int> visible;
        int height;
    };
    const Case cases[] = {
        {"no screen", std::nullopt, 860},  {"a tall screen", 1000, 880}, {"the limit", 920, 880},
        {"a laptop", 700, 660},           {"small", 580, 560},          {"tiny", 300, 560},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IngestWindow::fitHeight(c.visible), c.height) << c.name;
}

// The visible part spans 0 to 1440 across and 30 to 870 down. A frame that fits keeps its size and
// is only moved: from x 1000 a width of 800 would end at 1800, so x becomes 640; from y 500 a
// height of 600 would end at 1100, so y becomes 270. A frame that is too large is cut in that
// direction alone, as the last case shows, where 1000 becomes 840 and x stays at 300.
TEST(IngestWindowFit, TheWindowIsMovedInsideTheScreenAndShrunkOnlyWhereItMustBe)
{
    const QRect visible(0, 30, 1440, 840);
    struct Case
    {
        const char *name;
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        {"inside stays", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"under the top bar moves down", QRect(100, 0, 800, 600), QRect(100, 30, 800, 600)},
        {"past the right edge moves left", QRect(1000, 100, 800, 600), QRect(640, 100, 800, 600)},
        {"past the bottom moves up", QRect(100, 500, 800, 600), QRect(100, 270, 800, 600)},
        {"a saved frame larger than the screen", QRect(-50, -50, 2000, 1200), QRect(0, 30, 1440, 840)},
        {"too tall only", QRect(300, 100, 800, 1000), QRect(300, 30, 800, 840)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IngestWindow::fitted(c.frame, visible), c.fitted) << c.name;
}

TEST_F(IngestWindowLayout, AWindowRestoredLargerThanTheScreenIsPulledInside)
{
    IngestWindow window;
    const QRect screen = window.screen()->availableGeometry();
    // Starts 100 outside the top left corner and ends 400 past the bottom right, so the window is
    // both misplaced and 500 too large each way. The check uses frameGeometry(), which counts the
    // title bar and borders too.
    window.setGeometry(screen.adjusted(-100, -100, 400, 400));
    window.fit();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << "fitted to the visible part";
}

TEST_F(IngestWindowLayout, TheModeSwitchMovesBetweenPlainAndProjectIngest)
{
    const QString folder = m_base + "/Summit";
    QDir().mkpath(folder);
    IngestWindow window;
    ASSERT_FALSE(window.wizard()) << "no project: plain mode";
    ASSERT_TRUE(window.plainSwitch());
    EXPECT_TRUE(window.plainSwitch()->justIngest()->isChecked());

    window.model().setProject(projectAt(folder));
    // Setting a project is enough to bring up the wizard. The wizard and the plain switch are
    // asked for again after a change of mode, because wizard() is null in plain mode and a kept
    // pointer could dangle.
    ASSERT_TRUE(window.wizard());
    EXPECT_TRUE(window.wizard()->modeSwitch()->projectIngest()->isChecked());
    EXPECT_EQ(window.wizard()->steps().at(2)->title(), "This batch");
    Project wedding = projectAt(folder);
    wedding.wedding = true;
    window.model().setProject(wedding);
    EXPECT_EQ(window.wizard()->steps().at(2)->title(), "Card folders") << "follows the project without reopening";

    window.wizard()->modeSwitch()->justIngest()->click();
    EXPECT_TRUE(window.model().classic());
    ASSERT_FALSE(window.wizard());
    // toggle() emits toggled but not clicked, so a mode switch that listened to clicked alone
    // would miss it.
    window.plainSwitch()->projectIngest()->toggle(); // a screen reader's toggle action, no click
    EXPECT_FALSE(window.model().classic());
    EXPECT_TRUE(window.wizard());
}

TEST_F(IngestWindowLayout, ProjectIngestWithoutAnyProjectAsksForANewOneAndStaysPlain)
{
    // Both the current project and the list have to go: a project left in either could give the
    // window something to open.
    Defaults::standard().remove(ProjectStore::currentKey);
    Defaults::standard().remove("projects");
    IngestWindow window;
    ASSERT_TRUE(window.plainSwitch());
    int asked = 0;
    QObject::connect(window.plainSwitch(), &IngestModeSwitch::newProjectWanted, &window, [&] { ++asked; });
    window.plainSwitch()->projectIngest()->click();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(window.plainSwitch());
    EXPECT_TRUE(window.plainSwitch()->justIngest()->isChecked());
    // The sheet asked for by the click is still open here. findChild() searches the whole tree
    // below a widget, so a top-level window that holds the sheet as a descendant is closed as
    // well.
    for (QWidget *sheet : QApplication::topLevelWidgets())
        if (sheet->findChild<NewProjectView *>())
            sheet->close();
}

TEST_F(IngestWindowLayout, TheFolderLayoutsPanelButtonsOpenTheMainWindowsPanels)
{
    Defaults::standard().remove(ProjectStore::currentKey);
    Defaults::standard().remove("projects");
    QStringList opened;
    // The hooks are static and take the place of the main window's panels. Each one appends a word
    // to the same list, so the final comparison checks the order and the number of calls as well
    // as the targets.
    IngestModel::openSequence = [&opened] { opened.append("sequence"); };
    IngestModel::openCodeReplacements = [&opened] { opened.append("codes"); };
    IngestModel::openTemplate = [&opened](bool local) { opened.append(local ? "local template" : "global template"); };
    IngestWindow window;
    ASSERT_TRUE(window.plainView());
    window.model().options().setTemplateSource(IngestModel::TemplateSource::global);
    for (const QString name : {"Set {seqn} var\u2026", "Code Replacements and Hot Codes", "Metadata (IPTC) Template\u2026"}) {
        // Buttons are found by accessible name, so the test also fails when a button loses the
        // name a screen reader reads out.
        auto buttons = window.plainView()->findChildren<QAbstractButton *>();
        auto button = std::find_if(buttons.begin(), buttons.end(), [&name](QAbstractButton *b) { return b->accessibleName() == name; });
        ASSERT_NE(button, buttons.end()) << name.toStdString();
        (*button)->click();
    }
    EXPECT_EQ(opened, QStringList({"sequence", "codes", "global template"}));
    window.model().options().setTemplateSource(IngestModel::TemplateSource::local);
    // The hooks outlive the test, while their lambdas refer to its local list.
    IngestModel::openSequence = {};
    IngestModel::openCodeReplacements = {};
    IngestModel::openTemplate = {};
}

TEST_F(IngestWindowLayout, TheProjectStepNamesPlacesByTheirDrives)
{
    const QString work = m_base + "/Work SSD";
    const QString gone = m_base + "/Backup 2";
    QDir().mkpath(work + "/Jobs/Summit");
    QDir().mkpath(gone + "/Backups");
    // The drive has to be mounted while it is remembered. The second call then leaves it out of
    // the mounts, which makes it a known drive that isn't plugged in.
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(work, "exfat"), fakeMount(gone, "exfat")});
    Volumes::shared().rememberDriveOf(gone + "/Backups");
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(work, "exfat")});
    struct Case
    {
        const char *name;
        Project project;
        QStringList places;
    };
    // A place is the drive's name followed by at most the last two folders: Jobs/Later/Summit on
    // Work SSD loses Jobs and reads "Work SSD › Later › Summit". The backup gets a line of its own
    // after the project's folder.
    const Case cases[] = {
        {"on a mounted drive, no backup", projectAt(work + "/Jobs/Summit"), {"Work SSD › Jobs › Summit"}},
        {"backup on an unplugged drive", projectAt(work + "/Jobs/Summit", gone + "/Backups/Summit"),
         {"Work SSD › Jobs › Summit", "Backup: Backup 2 (not plugged in) › Backups › Summit"}},
        {"a folder not made yet", projectAt(work + "/Jobs/Later/Summit"), {"Work SSD › Later › Summit"}},
        {"at a drive's top", projectAt(work + "/Summit"), {"Work SSD › Summit"}},
    };
    IngestModel model;
    // One step serves the whole table, so each case also checks that setProject() refreshes a step
    // already built and clears what the case before it showed.
    ProjectStep step(model);
    for (const Case &c : cases) {
        model.setProject(c.project);
        EXPECT_EQ(placeTexts(step), c.places) << c.name;
        const QList<QLabel *> labels = step.findChildren<QLabel *>();
        const bool warned = std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
            return label->accessibleName() == "No backup for this project" && label->isVisibleTo(&step);
        });
        EXPECT_EQ(warned, !c.project.backupPath) << c.name;
    }
}

TEST_F(IngestWindowLayout, TheChangeMenuOffersTheOtherProjectsAndTheWayOut)
{
    const QString folder = m_base + "/Summit";
    QDir().mkpath(folder);
    IngestModel model;
    model.setProject(projectAt(folder));
    ProjectStep step(model);
    // Sends by hand the signal a menu emits before it pops up, so that entries filled in on
    // opening are there without a popup.
    emit step.changeMenu()->menu()->aboutToShow();
    QStringList items;
    for (const QAction *action : step.changeMenu()->menu()->actions())
        items.append(action->isSeparator() ? "—" : action->text());
    // Only the last three entries are compared, since the projects listed above them depend on
    // what is stored.
    EXPECT_EQ(items.mid(items.size() - 3), QStringList({"—", "New Project…", "Ingest without a project…"}));
    step.changeMenu()->menu()->actions().last()->trigger();
    EXPECT_TRUE(model.classic());
}

TEST_F(IngestWindowLayout, AFolderIsAddedByHandAndHiddenDrivesAreBroughtBack)
{
    const QString eos = m_base + "/EOS_DIGITAL", nikon = m_base + "/NIKON";
    for (const QString &card : {eos, nikon})
        QDir().mkpath(card + "/DCIM");
    Defaults::standard().setValue(IngestModel::Keys::hiddenDrives, QVariantList{"EOS_DIGITAL", "NIKON", "Gone"});
    IngestModel::ignoreVolumes = false;
    IngestModel model;
    CardsStep step(model);
    const auto buttons = [&] {
        QStringList shown;
        for (const QPushButton *button : step.findChildren<QPushButton *>())
            if (button->isVisibleTo(&step))
                shown.append(button->text());
        return shown;
    };
    EXPECT_EQ(buttons(), QStringList({"Add a Folder of Photos…", "Cameras…"})) << "a hidden drive not mounted doesn't count";
    bool emptyShown = false;
    for (const QLabel *label : step.findChildren<QLabel *>())
        emptyShown |= label->text() == "Insert a card. It appears here by itself." && label->isVisibleTo(&step);
    EXPECT_TRUE(emptyShown);

    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(eos, "vfat"), fakeMount(nikon, "vfat")});
    // Three names are hidden but two are mounted, so the count is 2: "Gone" stays out of it. The
    // model hears of mounts with a delay, hence the wait.
    ASSERT_TRUE(Wait::until([&] { return model.hiddenMounted() == 2; }));
    EXPECT_EQ(buttons().last(), "Show 2 Hidden Drives");
    QPushButton *showHidden = withText<QPushButton>(step, "Show 2 Hidden Drives");
    ASSERT_TRUE(showHidden);
    showHidden->click();
    EXPECT_EQ(Defaults::standard().value(IngestModel::Keys::hiddenDrives), QVariant(QVariantList()))
        << "the whole list goes, drives not mounted too";
    ASSERT_TRUE(Wait::until([&] { return model.sources().size() == 2; }));
    EXPECT_EQ(buttons(), QStringList({"Add a Folder of Photos…", "Cameras…"}));
    EXPECT_EQ(step.rows().size(), 2);

    const QString folder = m_base + "/Shots";
    QDir().mkpath(folder);
    // Takes the place of the folder dialog, which would block the test.
    step.chooseFolder = [&] { return std::optional(folder); };
    for (QPushButton *button : step.findChildren<QPushButton *>())
        if (button->text() == "Add a Folder of Photos…")
            button->click();
    ASSERT_EQ(model.sources().size(), 3);
    EXPECT_FALSE(model.sources().last().isVolume);
    EXPECT_EQ(step.rows().size(), 3);
}

TEST_F(IngestWindowLayout, AHiddenDrivesSettingOfTheWrongTypeHidesNothing)
{
    const QString eos = m_base + "/EOS_DIGITAL";
    QDir().mkpath(eos + "/DCIM");
    // The string is the very name of the mounted card. QVariant::toStringList() would turn it into
    // a list of one and hide the card; a value that isn't a list has to count as no list at all.
    Defaults::standard().setValue(IngestModel::Keys::hiddenDrives, QString("EOS_DIGITAL"));
    IngestModel::ignoreVolumes = false;
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(eos, "vfat")});
    IngestModel model;
    CardsStep step(model);
    // Waits until the card is listed before looking at the hidden count, which would be 0 anyway
    // before the mount is noticed.
    ASSERT_TRUE(Wait::until([&] { return model.sources().size() == 1; }));
    EXPECT_EQ(model.hiddenMounted(), 0);
    for (const QPushButton *button : step.findChildren<QPushButton *>())
        EXPECT_FALSE(button->text().startsWith("Show ") && button->isVisibleTo(&step));
}

TEST_F(IngestWindowLayout, ClosingWhileNothingRunsClosesWithoutAsking)
{
    IngestWindow window;
    int asked = 0;
    // Stands in for the alert box, so that an unwanted question is counted instead of blocking the
    // test.
    window.alertRunner = [&](const Alert &) { return ++asked, 0; };
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(IngestWindowLayout, ACardNameWithADirectionMarkIsShownAsItIs)
{
    // U+202E makes the text after it run from right to left, so "gpj.exe" would be read as
    // "exe.jpg". The shown name spells the mark out and puts the symbol U+240A in place of the
    // line break, which keeps it on one line.
    const QString folder = m_base + u"/Card\u202Egpj.exe\n2"_qs;
    QDir().mkpath(folder);
    IngestModel model;
    CardsStep step(model);
    model.addSource(folder, false, std::nullopt);
    ASSERT_EQ(step.rows().size(), 1);
    QStringList names;
    for (const ElidedLabel *label : step.rows().first()->findChildren<ElidedLabel *>())
        if (label->accessibleName() == "Card name")
            names.append(label->fullText());
    EXPECT_EQ(names, QStringList({u"Card<U+202E>gpj.exe\u240A2"_qs}));
}

// A screen reader ticks a card's box without a click: the card is left out, or copied, all
// the same.
TEST_F(IngestWindowLayout, ACardTickedByAScreenReaderIsCopiedOrLeftOut)
{
    const QString folder = m_base + "/Shots";
    QDir().mkpath(folder);
    IngestModel model;
    CardsStep step(model);
    model.addSource(folder, false, std::nullopt);
    ASSERT_EQ(step.rows().size(), 1);
    const bool before = model.sources().first().selected;
    // Toggles away from the starting state and back, so both directions are checked whatever the
    // default is. The box is looked up again each time, as the row may have been rebuilt after the
    // change.
    for (const bool selected : {!before, before}) {
        screenReaderToggles(named<QCheckBox>(step.rows().first(), "Copy this card"));
        ASSERT_EQ(model.sources().size(), 1);
        EXPECT_EQ(model.sources().first().selected, selected);
        EXPECT_EQ(named<QCheckBox>(step.rows().first(), "Copy this card")->isChecked(), selected);
    }
}

TEST_F(IngestWindowLayout, TheFrameComesBackAtTheNextOpening)
{
    const QRect frame(40, 60, 500, 400);
    {
        // The first window is closed and destroyed before the second is built. The second is never
        // shown, so the frame must already be restored by its constructor.
        IngestWindow window;
        window.show();
        window.setGeometry(frame);
        window.close();
    }
    IngestWindow again;
    EXPECT_EQ(again.geometry(), frame);
}
