#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/ProjectPanel/ProjectPanelModel.h"
#include "Korvelo/ProjectPanel/ProjectPanelView.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"
#include "Korvelo/SheetChrome/EmptySheet.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "tests/support/TestFiles.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The project windows and the project view on the real main window, over a project
// folder (its RAW folder the folder itself) and a loose folder of photos. The wedding
// window is a stand-in that notes what it was opened for.
class MainControllerProjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        TestFiles::put(root.filePath("Wedding/Day 1/IMG_0001.CR3"), "raw");
        TestFiles::put(root.filePath("Loose/IMG_0002.CR3"), "raw");
        project.name = "Ada & Ben";
        project.folder = root.filePath("Wedding");
        // The store knows a project by its file.
        project.save();
        controller.sheetTabs().newTab();
        controller.projectsAndPeople().onWantIngest = [this](const std::optional<Project> &wanted) {
            ingests.append(wanted ? wanted->folder : "none");
        };
        controller.projectsAndPeople().weddingProjects.makeView = [this](const std::optional<Project> &editing, std::function<void()> close,
                                                     std::function<void(const Project &)> created) {
            weddings.append(editing ? editing->name : "new");
            closeWedding = std::move(close);
            weddingCreated = std::move(created);
            return new QLabel("wedding");
        };
    }

    void TearDown() override
    {
        Finish::set(true);
        ProjectStore::setCurrent(std::nullopt);
        for (QDialog *sheet : sheets())
            delete sheet;
    }

    Sidebar &navigator() { return *controller.views().navigator; }

    QList<QDialog *> sheets() const { return controller.window()->findChildren<QDialog *>(); }

    // The shown tab's folders, "+r" marking a sheet with subfolders; empty when untitled.
    QString shownSheet() const
    {
        const std::shared_ptr<Library> &library = controller.library();
        return library ? library->folders().join(",") + (library->isRecursive() ? "+r" : "") : QString();
    }

    bool panelShows() const
    {
        return controller.projectsAndPeople().projectPanel() && !controller.projectsAndPeople().projectPanel()->isHidden()
               && controller.views().emptySheet->isHidden();
    }

    QTemporaryDir root;
    MainController controller;
    Project project;
    QStringList ingests;
    QStringList weddings;
    std::function<void()> closeWedding;
    std::function<void(const Project &)> weddingCreated;
};

} // namespace

// Opening a project from the navigator shows its panel in the untitled tab that showed,
// or in a new one over a sheet, titled with its name and named in the status line; the
// card-mount handler finds it there.
TEST_F(MainControllerProjects, AProjectShowsAsAPanelOverAnUntitledTab)
{
    for (const bool sheetShowing : {false, true}) {
        SCOPED_TRACE(sheetShowing ? "over a sheet" : "in the untitled tab");
        if (sheetShowing) {
            navigator().onLeaveProject();
            controller.sheetTabs().open({root.filePath("Loose")}, false, false, false, false);
        }
        const qsizetype tabs = controller.sheetTabs().tabs().size();
        navigator().onOpenProject(project);

        EXPECT_EQ(controller.sheetTabs().tabs().size(), tabs + (sheetShowing ? 1 : 0));
        EXPECT_TRUE(panelShows());
        EXPECT_EQ(controller.window()->windowTitle(), "Ada & Ben");
        EXPECT_EQ(controller.sheetStatus().statusLine(), "Ada & Ben \u00B7 choose a folder to open, or put a card in");
        ASSERT_TRUE(navigator().focusedProject());
        EXPECT_EQ(navigator().focusedProject()->folder, project.folder);
        ASSERT_TRUE(controller.projectsAndPeople().projectViewShowing());
        EXPECT_EQ(ProjectStore::current()->folder, project.folder);
    }
}

// Leaving the project brings the empty sheet back in the same tab and every project
// into the navigator; a tab that took a sheet no longer counts as the project view.
TEST_F(MainControllerProjects, LeavingTheProjectBringsBackTheEmptySheet)
{
    navigator().onOpenProject(project);
    controller.sheetTabs().newTab(); // the panel follows to the untitled tab shown
    controller.sheetTabs().open({root.filePath("Loose")}, false, false, false, false);
    EXPECT_FALSE(controller.projectsAndPeople().projectViewShowing());
    EXPECT_TRUE(controller.projectsAndPeople().projectPanel()->isHidden());
    controller.sheetTabs().selectTab(0);
    EXPECT_TRUE(panelShows());

    navigator().onLeaveProject();
    EXPECT_EQ(controller.sheetTabs().tabs().size(), 2);
    EXPECT_FALSE(controller.projectsAndPeople().projectPanel());
    EXPECT_FALSE(controller.views().emptySheet->isHidden());
    EXPECT_FALSE(navigator().isProjectEntered());
    EXPECT_EQ(controller.window()->windowTitle(), "Open Folder");
    EXPECT_FALSE(controller.projectsAndPeople().projectViewShowing());
}

// The panel's requests: a folder replaces the project tab's content; Find Words opens the
// RAW folders that exist (else the RAW folder) with subfolders and then the Find panel;
// Find People opens the project's People window.
TEST_F(MainControllerProjects, ThePanelOpensFoldersFindWordsAndPeople)
{
    controller.projectsAndPeople().peopleWindows = {[] { return true; },
                                [](const Project &, const std::optional<QString> &, bool, std::function<void()>,
                                   PeopleWindowSource::OpenPerson) { return new QLabel("people"); }};
    navigator().onOpenProject(project);
    controller.projectsAndPeople().projectPanelModel()->open(root.filePath("Wedding/Day 1"), true);
    EXPECT_EQ(controller.sheetTabs().tabs().size(), 1);
    EXPECT_EQ(shownSheet(), root.filePath("Wedding/Day 1") + "+r");

    project.folder = root.filePath("Nowhere");
    navigator().onLeaveProject();
    controller.sheetTabs().newTab();
    navigator().onOpenProject(project);
    controller.projectsAndPeople().projectPanelModel()->findWords();
    EXPECT_EQ(shownSheet(), root.filePath("Nowhere") + "+r");
    EXPECT_TRUE(controller.panelWindows().panels.contains("find"));

    controller.sheetTabs().newTab();
    navigator().onOpenProject(project);
    controller.projectsAndPeople().projectPanelModel()->findPeople();
    EXPECT_TRUE(controller.panelWindows().panels.contains("people-" + root.filePath("Nowhere")));
}

// With the new look off a project opens its RAW folders with subfolders in a new tab;
// "Ingest into This Project" makes it current and asks for the ingest window.
TEST_F(MainControllerProjects, OtherProjectRowsOpenSheetsAndTheIngestWindow)
{
    Finish::set(false);
    navigator().onOpenProject(project);
    EXPECT_FALSE(controller.projectsAndPeople().projectPanel());
    EXPECT_EQ(shownSheet(), root.filePath("Wedding") + "+r");

    ProjectStore::setCurrent(std::nullopt);
    navigator().onIngestProject(project);
    EXPECT_EQ(ProjectStore::current()->folder, project.folder);
    EXPECT_EQ(ingests, QStringList{project.folder});
}

// Editing opens the wedding editor for a wedding season and the New Project sheet for
// any other project (an unset flag included), each at its size.
TEST_F(MainControllerProjects, EditingOpensTheEditorOfTheProjectsKind)
{
    const struct
    {
        const char *name;
        std::optional<bool> wedding;
        QSize size;
        bool weddingEditor;
    } cases[] = {
        {"wedding", true, {720, 640}, true},
        {"event", false, {560, 640}, false},
        {"unset", std::nullopt, {560, 640}, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        weddings.clear();
        project.wedding = row.wedding;
        navigator().onEditProject(project);
        ASSERT_EQ(sheets().size(), 1);
        QDialog *sheet = sheets().first();
        EXPECT_EQ(sheet->size(), row.size);
        EXPECT_EQ(weddings, row.weddingEditor ? QStringList{"Ada & Ben"} : QStringList{});
        if (auto *editor = sheet->findChild<NewProjectView *>()) {
            ASSERT_TRUE(editor->form().editing);
            EXPECT_EQ(editor->form().editing->folder, project.folder);
        }
        EXPECT_EQ(bool(sheet->findChild<NewProjectView *>()), !row.weddingEditor);
        delete sheet;
    }
}

// Only a wedding project's details wait for the wedding window: the navigator greys their
// item with the reason until the window is there.
TEST_F(MainControllerProjects, AWeddingProjectsDetailsWaitForTheWeddingWindow)
{
    Project event = project;
    event.wedding = false;
    project.wedding = true;
    ASSERT_TRUE(navigator().whyNotEditable);
    EXPECT_EQ(navigator().whyNotEditable(project), std::nullopt);
    controller.projectsAndPeople().weddingProjects.makeView = nullptr;
    EXPECT_EQ(navigator().whyNotEditable(project), Unavailable::weddingProjects);
    EXPECT_EQ(navigator().whyNotEditable(event), std::nullopt);
}

// A project made in the New Project sheet goes on to the ingest window; with nobody to
// ask, the sheet just closes.
TEST_F(MainControllerProjects, ANewProjectGoesOnToTheIngestWindow)
{
    navigator().onNewProject();
    ASSERT_EQ(sheets().size(), 1);
    QDialog *sheet = sheets().first();
    auto *view = sheet->findChild<NewProjectView *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(sheet->size(), QSize(560, 560));
    emit view->created(project);
    EXPECT_EQ(ingests, QStringList{project.folder});
    delete sheet;

    controller.projectsAndPeople().onWantIngest = nullptr;
    controller.projectsAndPeople().showNewProject();
    emit sheets().first()->findChild<NewProjectView *>()->created(project);
    EXPECT_EQ(ingests.size(), 1);
}

// The New Project sheet, the project editor and the Backup Log come up as every sheet
// does: titled, window-modal on the main window, at a fixed size, without a close button
// of their own, dark whatever the desktop's theme.
TEST_F(MainControllerProjects, ProjectSheetsAndTheBackupLogComeUpAsEverySheetDoes)
{
    project.wedding = false;
    const struct
    {
        QString title;
        std::function<void()> open;
        QSize size;
    } cases[] = {
        {"New Project", [&] { navigator().onNewProject(); }, {560, 560}},
        {"Edit Project", [&] { navigator().onEditProject(project); }, {560, 640}},
        {"Backup Log", [&] { controller.backgroundStatus().showBackupLog(); }, {560, 420}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.title.toStdString());
        row.open();
        ASSERT_EQ(sheets().size(), 1);
        QDialog *sheet = sheets().first();
        EXPECT_EQ(sheet->windowTitle(), row.title);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->minimumSize(), row.size);
        EXPECT_EQ(sheet->maximumSize(), row.size);
        EXPECT_FALSE(sheet->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(sheet->palette().color(QPalette::Window), DarkAppearance::palette().color(QPalette::Window));
        delete sheet;
    }
}

// A new wedding season takes the Home screen away, becomes the current project and opens
// its RAW folder with subfolders in a new tab; the view's close ends the sheet.
TEST_F(MainControllerProjects, ANewWeddingSeasonOpensItsRawFolder)
{
    controller.sheetTabs().open({root.filePath("Loose")}, false, false, false, false);
    controller.showHome(new QWidget);
    controller.projectsAndPeople().showNewWeddingProject();
    EXPECT_FALSE(controller.homeShown());
    ASSERT_EQ(sheets().size(), 1);
    EXPECT_EQ(sheets().first()->size(), QSize(720, 680));
    EXPECT_EQ(weddings, QStringList{"new"});

    weddingCreated(project);
    EXPECT_EQ(ProjectStore::current()->folder, project.folder);
    EXPECT_EQ(controller.sheetTabs().tabs().size(), 2);
    EXPECT_EQ(shownSheet(), root.filePath("Wedding") + "+r");

    closeWedding();
    EXPECT_TRUE(sheets().first()->isHidden());
}
