#include "Korvelo/ProjectSheet/FolderOrganiserOpener.h"

#include "Korvelo/Common/Text/PlaceText.h"
#include "Korvelo/FolderOrganiser/Presets.h"
#include "Korvelo/FolderOrganiser/Sheet/FolderOnWheels.h"
#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"
#include "tests/Korvelo/ProjectSheet/NewProjectSheetFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

class FolderOrganiserFromNewProject : public NewProjectSheet
{
protected:
    void SetUp() override
    {
        NewProjectSheet::SetUp();
        Defaults::standard().remove(QStringLiteral("folderOrganiserLastTime"));
        NewProjectForm form = newForm("Spring Gala", QDateTime(QDate(2027, 6, 10), QTime(9, 0)));
        form.days = 2;
        form.root = projects;
        form.backupOn = true;
        form.backupRoot = backups;
        view = sheet(std::move(form));
        FolderOrganiserOpener::offer(*view);
        view->show();
    }

    void TearDown() override
    {
        Defaults::standard().remove(QStringLiteral("folderOrganiserLastTime"));
        NewProjectSheet::TearDown();
    }

    QPushButton *button(const QWidget &in, const QString &text) const
    {
        for (QPushButton *each : in.findChildren<QPushButton *>())
            if (each->text() == text && each->isVisibleTo(&in))
                return each;
        return nullptr;
    }

    // Presses "Set Up Folders…" and gives the organiser sheet it opened.
    FolderOrganiserSheet *openOrganiser()
    {
        QPushButton *setUp = button(*view, QStringLiteral("Set Up Folders\u2026"));
        if (!setUp)
            return nullptr;
        setUp->click();
        return view->findChild<FolderOrganiserSheet *>();
    }

    std::unique_ptr<NewProjectView> view;
};

TEST_F(FolderOrganiserFromNewProject, opensOnTheStartScreenWithTheProjectsFacts)
{
    const FolderOnWheels *picture = view->findChild<FolderOnWheels *>();
    ASSERT_TRUE(picture && picture->isVisibleTo(view.get()));
    EXPECT_EQ(picture->size(), QSize(24, 20));
    FolderOrganiserSheet *organiser = openOrganiser();
    ASSERT_TRUE(organiser);
    EXPECT_TRUE(organiser->isVisible());
    EXPECT_EQ(organiser->windowModality(), Qt::WindowModal);
    const FO::Organiser &o = organiser->organiser();
    EXPECT_EQ(o.mode(), FO::Organiser::Mode::start);
    EXPECT_TRUE(o.inProject);
    EXPECT_TRUE(o.projectHasBackup);
    EXPECT_EQ(o.setup().days, 2);
    EXPECT_EQ(o.setup().backupMode, FO::Setup::BackupMode::after);
    EXPECT_EQ(o.mainPlace(), placeText(projects));
    EXPECT_TRUE(o.mainPlace().endsWith(QStringLiteral(" \u203A Projects")));
    EXPECT_EQ(shown<QLabel>(*organiser, "Screen"), "Set Up Your Folders");
    EXPECT_TRUE(control<QPushButton>(*organiser, "Guide Me")->isVisible());
    EXPECT_TRUE(control<QPushButton>(*organiser, "Build My Own")->isVisible());
    EXPECT_FALSE(control<QPushButton>(*organiser, "Start Again")->isVisible());
}

TEST_F(FolderOrganiserFromNewProject, useTheseFoldersHandsThePlanToTheProject)
{
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        Defaults::standard().remove(QStringLiteral("folderOrganiserLastTime"));
        QPointer<FolderOrganiserSheet> organiser = openOrganiser();
        ASSERT_TRUE(organiser);
        control<QPushButton>(*organiser, "Guide Me")->click();
        EXPECT_EQ(organiser->organiser().mode(), FO::Organiser::Mode::guide);
        EXPECT_EQ(shown<QLabel>(*organiser, "Screen"), "Guide Me");
        FO::Setup answers = organiser->organiser().setup();
        answers.team = false;
        answers = answers.toCustom(); // a custom pathway's plan keeps its steps' ids
        organiser->organiser().setSetup(answers);
        if (!remember)
            control<QCheckBox>(*organiser, "Start here next time")->click();

        control<QPushButton>(*organiser, "Use These Folders")->click();

        EXPECT_FALSE(organiser && organiser->isVisible());
        EXPECT_EQ(view->form().folderPlan, answers.folderPlan());
        EXPECT_EQ(FO::Presets::startHere(), remember ? std::optional(answers) : std::nullopt);
        EXPECT_TRUE(button(*view, QStringLiteral("Change\u2026")));
        view->setFolderPlan(std::nullopt);
    }
}

TEST_F(FolderOrganiserFromNewProject, aPlanTheProjectHoldsOpensBuildMyOwnOnIt)
{
    FO::Setup answers = FO::Setup::recommended();
    answers.perCamera = false;
    answers = answers.toCustom();
    view->setFolderPlan(answers.folderPlan());
    QPushButton *change = button(*view, QStringLiteral("Change\u2026"));
    ASSERT_TRUE(change);
    change->click();
    FolderOrganiserSheet *organiser = view->findChild<FolderOrganiserSheet *>();
    ASSERT_TRUE(organiser);
    const FO::Organiser &o = organiser->organiser();
    EXPECT_EQ(o.mode(), FO::Organiser::Mode::build);
    EXPECT_EQ(o.buildStep(), 2);
    EXPECT_EQ(o.currentKey(), "path");
    EXPECT_EQ(o.setup().folderPlan(), answers.folderPlan());

    control<QPushButton>(*organiser, "Cancel")->click();
    EXPECT_FALSE(organiser->isVisible());
    EXPECT_EQ(view->form().folderPlan, answers.folderPlan());
}

} // namespace
