/*
 * Drives the wizard's project step against a project folder on disk and a live ingest model, to
 * show that folders chosen in the organiser sheet reach the model, the saved project and the place
 * planned for a photo. The fixture stores a project that has a folder plan, and readCard brings
 * the model to a finished first plan, so a later plan can be compared with it. Planning goes on in
 * the background, so the test waits for settingsChanged instead of reading the result at once.
 */
#include "Korvelo/IngestWindow/Wizard/ProjectStep.h"

#include "Korvelo/FolderOrganiser/Sheet/FolderOnWheels.h"
#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString lastTimeKey = QStringLiteral("folderOrganiserLastTime");

class ProjectStepFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        // These defaults outlive a test, so whatever an earlier test or an aborted run left under
        // the keys is removed before the project is added.
        for (const QString &key : {ProjectStore::projectsKey, ProjectStore::currentKey, lastTimeKey})
            Defaults::standard().remove(key);
        project.name = QStringLiteral("Spring Gala");
        project.folder = QDir(folder.path()).filePath(QStringLiteral("Spring Gala"));
        project.firstDay = QDateTime(QDate(2024, 6, 15), QTime(0, 0));
        project.days = 2;
        project.folderPlan = FO::Setup::recommended().toCustom().folderPlan();
        // A failure here ends SetUp; googletest then skips the test body but still runs TearDown.
        ASSERT_TRUE(QDir().mkpath(project.folder));
        ProjectStore::add(project);
        // The card is a plain folder, never a mounted drive.
        IngestModel::ignoreVolumes = true;
    }

    void TearDown() override
    {
        // The flag is static and would otherwise stay on for later tests in the same process.
        IngestModel::ignoreVolumes = false;
        for (const QString &key : {ProjectStore::projectsKey, ProjectStore::currentKey, lastTimeKey})
            Defaults::standard().remove(key);
    }

    // Null stands for a button that is missing as well as for one that is hidden. isVisibleTo
    // leaves aside whether `in` itself is on screen.
    static QPushButton *button(const QWidget &in, const QString &name)
    {
        for (QPushButton *each : in.findChildren<QPushButton *>())
            if (each->accessibleName() == name && each->isVisibleTo(&in))
                return each;
        return nullptr;
    }

    // A card of one photo read into `model`, and the ingest's first plan for it made.
    void readCard(IngestModel &model)
    {
        const QString card = QDir(folder.path()).filePath(QStringLiteral("card"));
        ASSERT_TRUE(QDir().mkpath(card));
        Fixtures::writeJpeg(card, QStringLiteral("IMG_0001.JPG"));
        model.addSource(card, false, std::nullopt);
        ASSERT_TRUE(Wait::until([&] { return !model.sources().isEmpty() && model.sources().first().files; }));
        // wait() counts a signal that arrives after it is called, so this relies on replan()
        // announcing its plan later, from the event loop.
        QSignalSpy planned(&model, &IngestModel::settingsChanged);
        model.replan(); // at once rather than after the pause for typing
        ASSERT_TRUE(planned.wait(10000)) << "no first plan";
    }

    // Where the ingest's current plan puts the card's photo.
    static QString plannedFolder(const IngestModel &model)
    {
        // The settings, the source and its file list are used unchecked, so readCard must have
        // succeeded first.
        return model.settings()->photoFolder(model.sources().first().files->first(), 0);
    }

    QTemporaryDir folder;
    Project project;
};

TEST_F(ProjectStepFolders, changeOpensTheOrganiserAndANewPlanIsSavedAndTheCardPlannedAgain)
{
    IngestModel model;
    model.setProject(project);
    // A fatal assertion inside readCard returns from readCard alone; the wrapper stops the test
    // before plannedFolder uses settings that were never made.
    ASSERT_NO_FATAL_FAILURE(readCard(model));
    const QString before = plannedFolder(model);
    ProjectStep step(model);
    step.show();
    QPushButton *change = button(step, "Change Folders");
    ASSERT_TRUE(change);
    FolderOnWheels *picture = step.findChild<FolderOnWheels *>();
    ASSERT_TRUE(picture && picture->isVisibleTo(&step));
    EXPECT_EQ(picture->size(), QSize(18, 15));
    change->click();
    FolderOrganiserSheet *sheet = step.findChild<FolderOrganiserSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->organiser().mode(), FO::Organiser::Mode::build);
    EXPECT_FALSE(sheet->organiser().projectHasBackup);

    // The recommended folders without a folder per day, where the project's plan has one.
    FO::Setup withoutDays = FO::Setup::recommended();
    withoutDays.perDay = false;
    const FO::Setup answers = withoutDays.toCustom();
    // Were the two plans equal, the checks on the model and the saved project would pass with
    // nothing changed.
    ASSERT_NE(answers.folderPlan(), project.folderPlan);
    sheet->organiser().setSetup(answers);
    // The spy is in place before the click, so it also catches a plan announced while the click is
    // still being handled.
    QSignalSpy replanned(&model, &IngestModel::settingsChanged);
    button(*sheet, "Use These Folders")->click();

    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(model.project());
    EXPECT_EQ(model.project()->folderPlan, answers.folderPlan());
    const std::optional<Project> saved = Project::load(project.folder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->folderPlan, answers.folderPlan());

    // The card's photo goes where the new plan says, not where the first plan put it.
    ASSERT_TRUE(!replanned.isEmpty() || replanned.wait(10000)) << "the card was not planned again";
    EXPECT_NE(plannedFolder(model), before);
    // Compares the plan in use with settings built afresh, so a plan that merely differs from the
    // first one is not enough.
    EXPECT_EQ(plannedFolder(model), model.buildSettings()->photoFolder(model.sources().first().files->first(), 0));
}

TEST_F(ProjectStepFolders, aProjectWithoutAPlanOffersNoChange)
{
    // SetUp has stored the project with its plan; the copy given to the model is the one without.
    project.folderPlan.reset();
    IngestModel model;
    model.setProject(project);
    ProjectStep step(model);
    step.show();
    EXPECT_FALSE(button(step, "Change Folders"));
}

} // namespace
