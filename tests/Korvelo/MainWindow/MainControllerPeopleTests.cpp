#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Find People on folders of a drive of their own, with a stand-in People window that
// notes what it was made for.
class MainControllerPeople : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drive.isMounted()) << drive.reason().toStdString();
        QDir().mkpath(drive.filePath("Day 1/Ceremony"));
        ProjectStore::setCurrent(std::nullopt);
        controller.projectsAndPeople().peopleWindows = {[this] { return faceModel; },
                                    [this](const Project &project, const std::optional<QString> &folder, bool recursive,
                                           std::function<void()>, PeopleWindowSource::OpenPerson) {
                                        made.append(QStringList{project.folder, folder.value_or("whole"),
                                                                recursive ? "r" : ""}
                                                        .join(" "));
                                        return new QLabel("people");
                                    }};
    }

    QString bannerText() const { return controller.windowMessages().banner().text.trimmed(); }

    TmpfsMount drive{1 << 20};
    MainController controller;
    bool faceModel = true;
    QStringList made;
};

} // namespace

// A folder in no project gets a loose project of its own, one window per folder and
// subfolder choice, titled by the folder's last two names.
TEST_F(MainControllerPeople, AFolderInNoProjectOpensOneWindowOfItsOwn)
{
    const QString folder = drive.filePath("Day 1/Ceremony");
    controller.projectsAndPeople().showPeople(folder, true);
    controller.projectsAndPeople().showPeople(folder, true);

    ASSERT_EQ(controller.panelWindows().panels.size(), 1);
    const QString key = controller.panelWindows().panels.keys().first();
    EXPECT_TRUE(key.startsWith("people-")) << key.toStdString();
    EXPECT_TRUE(key.endsWith("|" + folder + "|r")) << key.toStdString();
    EXPECT_EQ(controller.panelWindows().panels.value(key)->windowTitle(), "People \u00B7 Day 1 \u203A Ceremony and subfolders");
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].endsWith(folder + " r")) << made[0].toStdString();
}

// Without face recognition in the program, every road to People says that people come
// with it, and no window opens.
TEST_F(MainControllerPeople, WithoutFaceRecognitionPeopleSaysItComesWithIt)
{
    controller.projectsAndPeople().peopleWindows = {};
    controller.projectsAndPeople().showPeople(drive.filePath("Day 1"), true);
    EXPECT_EQ(bannerText(), Unavailable::people);
    controller.views().navigator->onPeople(Project::loose(drive.filePath("Day 1")));
    EXPECT_EQ(bannerText(), Unavailable::people);
    EXPECT_TRUE(controller.panelWindows().panels.isEmpty());
}

// The refusals: a read-only drive (a memory card), no sheet or project at all, and a
// missing face model; none opens a window.
TEST_F(MainControllerPeople, FindPeopleRefusesWithABanner)
{
    faceModel = false;
    controller.projectsAndPeople().showPeople(drive.filePath("Day 1"), false);
    EXPECT_EQ(bannerText(), "People isn't available: the face model is missing from the app.");

    controller.projectsAndPeople().showPeople(std::nullopt);
    EXPECT_EQ(bannerText(), "Open a folder of photos (or a project) first, then choose Find People.");

    faceModel = true;
    ASSERT_TRUE(drive.remountReadOnly()) << drive.reason().toStdString();
    controller.projectsAndPeople().showPeople(drive.filePath("Day 1"), true);
    EXPECT_EQ(bannerText(), "People reads photos once they're copied to your computer or a drive, not on a memory "
                            "card: ingest the card, then choose Find People on that folder.");
    EXPECT_TRUE(controller.panelWindows().panels.isEmpty());
    EXPECT_TRUE(made.isEmpty());
}
