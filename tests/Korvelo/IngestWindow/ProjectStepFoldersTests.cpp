#include "Korvelo/IngestWindow/ProjectStep.h"

#include "Korvelo/FolderOrganiser/Sheet/FolderOnWheels.h"
#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Defaults.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString lastTimeKey = QStringLiteral("folderOrganiserLastTime");

class ProjectStepFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &key : {ProjectStore::projectsKey, ProjectStore::currentKey, lastTimeKey})
            Defaults::standard().remove(key);
        project.name = QStringLiteral("Spring Gala");
        project.folder = QDir(folder.path()).filePath(QStringLiteral("Spring Gala"));
        project.days = 2;
        project.folderPlan = FO::Setup::recommended().toCustom().folderPlan();
        ASSERT_TRUE(QDir().mkpath(project.folder));
        ProjectStore::add(project);
    }

    void TearDown() override
    {
        for (const QString &key : {ProjectStore::projectsKey, ProjectStore::currentKey, lastTimeKey})
            Defaults::standard().remove(key);
    }

    static QPushButton *button(const QWidget &in, const QString &name)
    {
        for (QPushButton *each : in.findChildren<QPushButton *>())
            if (each->accessibleName() == name && each->isVisibleTo(&in))
                return each;
        return nullptr;
    }

    QTemporaryDir folder;
    Project project;
};

TEST_F(ProjectStepFolders, changeOpensTheOrganiserAndANewPlanIsSavedAndIngestedBy)
{
    IngestModel model;
    model.setProject(project);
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

    FO::Setup answers = sheet->organiser().setup();
    answers.perCamera = !answers.perCamera;
    sheet->organiser().setSetup(answers);
    button(*sheet, "Use These Folders")->click();

    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(model.project());
    EXPECT_EQ(model.project()->folderPlan, answers.folderPlan());
    const std::optional<Project> saved = Project::load(project.folder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->folderPlan, answers.folderPlan());
}

TEST_F(ProjectStepFolders, aProjectWithoutAPlanOffersNoChange)
{
    project.folderPlan.reset();
    IngestModel model;
    model.setProject(project);
    ProjectStep step(model);
    step.show();
    EXPECT_FALSE(button(step, "Change Folders"));
}

} // namespace
