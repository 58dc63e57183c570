/*
 * Drives the copy step of the ingest wizard through its real widgets and checks what reaches the
 * ingest model, the stored settings and the step's own captions. The fixture builds a whole
 * IngestWindow, gives its model a project and finds the step inside the wizard, so a click goes
 * from widget to model and back into the labels. Tests that need photos call addCard(), which
 * reads and plans a source; where a later change affects the plan or the clocks, they wait for
 * settled() before reading on. The card notice setting and the openProjectTemplate hook outlive a
 * window, so the fixture resets them.
 */
#include "Korvelo/IngestWindow/Wizard/CopyStep.h"

#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/Sources/CardDoneNotice.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "Korvelo/IngestWindow/Shared/IngestVariablesMenu.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "tests/Korvelo/IngestModel/ReplanFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>

namespace {

// The wizard of a project ingest ("Summit", 14 June 2024) copying from a folder that
// holds one JPEG of that day.
class CopyStepTest : public ReplanFixture
{
protected:
    // The stored setting goes before the window is built, so the card notice box starts from
    // "never written". The project comes after it, because the model belongs to the window.
    void SetUp() override
    {
        ReplanFixture::SetUp();
        Defaults::standard().remove(CardDoneNotice::settingKey);
        m_window = std::make_unique<IngestWindow>();
        model().setProject(project());
        ASSERT_TRUE(m_window->wizard());
        m_step = m_window->wizard()->findChild<CopyStep *>();
        ASSERT_TRUE(m_step);
    }

    // The window goes first, while what the base fixture set up still stands. The hook is static
    // and may hold a lambda that refers to a test's local variable, so it must not survive the
    // test.
    void TearDown() override
    {
        m_window.reset();
        IngestModel::openProjectTemplate = nullptr;
        Defaults::standard().remove(CardDoneNotice::settingKey);
        ReplanFixture::TearDown();
    }

    IngestModel &model() { return m_window->model(); }

    // The tests never show the window, so isVisible() would be false for everything. isVisibleTo()
    // asks instead whether the widget would appear if the step did, which depends only on what was
    // hidden between the two.
    bool shown(const QWidget *widget) const { return widget->isVisibleTo(m_step); }

    // A failed ASSERT here returns from this helper only; the calling test carries on.
    void addCard() { ASSERT_TRUE(readAndPlanned(model(), {shots("card", {"2024:06:14 10:00:00"})})); }

    std::unique_ptr<IngestWindow> m_window;
    // Belongs to the window's widget tree, so it dangles once m_window is reset.
    CopyStep *m_step = nullptr;
};

// Searches depth first through the submenus and returns the first action whose text equals the
// token exactly, or null if there is none.
QAction *variable(const QMenu *menu, const QString &token)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == token)
            return action;
        if (action->menu())
            if (QAction *found = variable(action->menu(), token))
                return found;
    }
    return nullptr;
}

} // namespace

TEST_F(CopyStepTest, theCopyChoiceSetsTheModelAndSwapsItsCaption)
{
    EXPECT_TRUE(m_step->newPhotosOnly()->isChecked());
    EXPECT_EQ(m_step->copyCaption()->text(), "Skips photos you've ingested before, as long as that copy is still there.");
    m_step->everything()->click();
    EXPECT_TRUE(model().copyAll());
    EXPECT_EQ(m_step->copyCaption()->text(),
              "Copies every photo, even ones already in a project. Names that are taken get -A, -B…");
    m_step->newPhotosOnly()->click();
    EXPECT_FALSE(model().copyAll());
    EXPECT_TRUE(m_step->copyCaption()->text().startsWith("Skips"));
}

// A screen reader or the space bar sets a choice without a click: each is the one the
// ingest then uses.
TEST_F(CopyStepTest, choicesSetWithoutAClickReachTheModel)
{
    m_step->everything()->setChecked(true);
    EXPECT_TRUE(model().copyAll());
    m_step->newPhotosOnly()->setChecked(true);
    EXPECT_FALSE(model().copyAll());

    // Each box is paired with a getter that runs at the time of the check, so it reads the value
    // in force after the change and not a copy taken here.
    const std::pair<QCheckBox *, std::function<bool()>> boxes[] = {
        {m_step->rename(), [&] { return model().options().projectRename(); }},
        {m_step->applyTemplate(), [&] { return model().projectApplyTemplate(); }},
        {m_step->openWhenDone(), [&] { return model().options().openCopiedWhenDone(); }},
        {m_step->eject(), [&] { return model().options().ejectWhenDone(); }},
        {m_step->cardDone(), [] { return CardDoneNotice::on(); }},
        {m_step->prepareStacks(), [&] { return model().options().prepareStacks(); }},
        {m_step->clockSync(), [&] { return model().options().clockSync(); }},
    };
    for (const auto &[box, used] : boxes) {
        // Both values are worked out before the loop body first runs. A box that starts off gives
        // {true, false}: it is switched on, then off again, so both directions are tested and the
        // box ends as it began.
        for (const bool on : {!box->isChecked(), box->isChecked()}) {
            box->setChecked(on);
            EXPECT_EQ(used(), on) << box->text().toStdString();
        }
    }
}

TEST_F(CopyStepTest, renamingShowsTheExampleAndAVariableGoesOnTheEnd)
{
    EXPECT_FALSE(shown(m_step->renameTemplate())) << "renaming off hides the template";
    m_step->rename()->click();
    ASSERT_TRUE(model().options().projectRename());
    ASSERT_TRUE(shown(m_step->renameTemplate()));
    EXPECT_EQ(m_step->renameHelp()->text(), "{job_} is the project name with _ for spaces; {original} the camera's name")
        << "no file to make an example from";

    addCard();
    ASSERT_EQ(m_step->renameTemplate()->text(), "{job_}_{original}") << "the model's default";
    m_step->renameTemplate()->setFocus();
    // Select all, so that the typing replaces the default template. The caret then goes to the
    // start, where an insertion at the caret would give "{original}{job_}_".
    QTest::keyClick(m_step->renameTemplate(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m_step->renameTemplate(), "{job_}_");
    m_step->renameTemplate()->setCursorPosition(0);
    variable(m_step->variables()->menu(), "{original}")->trigger();
    EXPECT_EQ(model().options().projectRenameTemplate(), "{job_}_{original}") << "appended, not at the caret";
    EXPECT_EQ(m_step->renameTemplate()->text(), "{job_}_{original}");
    EXPECT_EQ(m_step->renameHelp()->text(), "e.g. Summit_IMG_0001.JPG  ·  {job_} is the project name with _ for spaces");

    QTest::keyClicks(m_step->renameTemplate(), "{bogus}");
    // Blockers come from planning, which must settle after the typing before they can be read.
    ASSERT_TRUE(settled(model()));
    EXPECT_TRUE(model().blockers().contains("Unknown in Rename: {bogus}")) << model().blockers().join('\n').toStdString();
}

TEST_F(CopyStepTest, eachCameraReadsItsClockAndTheSearchOffersEveryPhoto)
{
    addCard();
    m_step->clockSync()->click();
    ASSERT_TRUE(model().options().clockSync());
    ASSERT_TRUE(settled(model()));
    const QString key = IngestNames::clockKeys(*model().sources().first().files).first();
    const QString camera = model().clocks().cameraName(key) + ": ";
    // Offsets are in seconds, and a negative one means a fast camera clock: -90 reads as 1 min 30
    // s fast. 0.04 and 0.05 sit on either side of the limit for a correction. NaN and no value
    // share a caption, but only no value offers the search. That case stays last, because the
    // checks after the loop need the button still on offer.
    const struct
    {
        const char *name;
        std::optional<double> offset;
        QString state;
        bool search;
    } cases[] = {
        {"just right", 0.04, "clock right", false},
        {"the smallest offset put right", 0.05, "clock under a second out, put right", false},
        {"a minute and a half fast", -90.0, "clock 1 min 30 s fast, put right", false},
        {"an unreadable offset", std::nan(""), "no clock shot found", false},
        {"no clock shot", std::nullopt, "no clock shot found", true},
    };
    for (const auto &c : cases) {
        model().clocks().setOffsets({{key, c.offset}});
        const QList<QLabel *> lines = m_step->clockLines();
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_EQ(lines.first()->text(), camera + c.state) << c.name;
        EXPECT_EQ(shown(m_step->searchButton()), c.search) << c.name;
    }
    EXPECT_EQ(m_step->searchButton()->text(), "Look through every photo (1 photos, about 1 min)");
    model().setRunState(false, true);
    EXPECT_FALSE(shown(m_step->searchButton())) << "hidden after a run";
    m_step->clockSync()->click();
    EXPECT_TRUE(m_step->clockLines().isEmpty()) << "switched off: no clock lines";
}

TEST(CopyStepSearch, theSearchTimeCountsSeventyPhotosASecond)
{
    // Seventy a second is 4,200 a minute, rounded up to whole minutes: 4,200 photos take 1, 4,201
    // take 2, and 12,601, one more than 3 × 4,200, take 4. A single photo still counts as a full
    // minute.
    const struct
    {
        int photos;
        const char *title;
    } cases[] = {
        {1, "Look through every photo (1 photos, about 1 min)"},
        {4200, "Look through every photo (4,200 photos, about 1 min)"},
        {4201, "Look through every photo (4,201 photos, about 2 min)"},
        {12601, "Look through every photo (12,601 photos, about 4 min)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CopyStep::searchTitle(c.photos), c.title) << c.photos;
}

TEST_F(CopyStepTest, theCardNoticeIsOnUntilSwitchedOffAndWrittenAsASetting)
{
    EXPECT_TRUE(m_step->cardDone()->isChecked()) << "never written";
    m_step->cardDone()->click();
    // Compares with a stored false, since a setting that was never written would give an invalid
    // QVariant and must not pass for "switched off".
    EXPECT_EQ(Defaults::standard().value(CardDoneNotice::settingKey), QVariant(false));
    EXPECT_FALSE(m_step->cardDone()->isChecked());
}

TEST_F(CopyStepTest, theTemplateButtonOpensTheProjectsTemplateAndAnEmptyOneIsPointedOut)
{
    m_step->templateButton()->click(); // no one to open it: nothing happens
    QStringList opened;
    // Holds the local list by reference; TearDown clears the hook before another test could call
    // it.
    IngestModel::openProjectTemplate = [&](const Project &project) { opened.append(project.name); };
    m_step->templateButton()->click();
    EXPECT_EQ(opened, QStringList{"Summit"});

    EXPECT_FALSE(shown(m_step->templateHelp()));
    m_step->applyTemplate()->click();
    ASSERT_TRUE(model().projectApplyTemplate());
    ASSERT_TRUE(shown(m_step->templateHelp()));
    EXPECT_EQ(m_step->templateHelp()->text(), "Nothing in this project's template yet: click Template… to fill it in.");
}

TEST_F(CopyStepTest, everyControlIsNamedForAssistiveTechnology)
{
    m_step->rename()->click();
    m_step->clockSync()->click();
    // findChildren() goes through all levels and includes hidden widgets. Check boxes and radio
    // buttons count as QAbstractButton, so the filter keeps them along with push buttons and text
    // fields.
    for (QWidget *control : m_step->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(control) && !qobject_cast<QLineEdit *>(control))
            continue;
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
            << control->metaObject()->className();
    }
}
