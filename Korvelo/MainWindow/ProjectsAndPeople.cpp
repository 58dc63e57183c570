#include "Korvelo/MainWindow/ProjectsAndPeople.h"

#include "Korvelo/Common/Sheet.h"
#include "Korvelo/Common/Unavailable.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/MainWindow/FindCommands.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/ProjectPanel/ProjectPanelModel.h"
#include "Korvelo/ProjectPanel/ProjectPanelView.h"
#include "Korvelo/ProjectSheet/FolderOrganiserOpener.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "KorveloCore/Metadata/EditingAids/FindQuery.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QMainWindow>

namespace {

const QSize newProjectSize(560, 560);
const QSize editProjectSize(560, 640);
const QSize newWeddingSize(720, 680);
const QSize editWeddingSize(720, 640);

bool sameFolder(const Project &a, const Project &b)
{
    return Project::standardised(a.folder) == Project::standardised(b.folder);
}

} // namespace

ProjectsAndPeople::ProjectsAndPeople(MainController &main)
    : m_main(main)
{
}

void ProjectsAndPeople::wireProjectRows()
{
    const QPointer<ProjectsAndPeople> self(this);
    m_main.views().navigator->onOpenProject = [self](const Project &project) {
        if (!self)
            return;
        ProjectStore::setCurrent(project);
        if (Finish::on())
            self->openProjectView(project);
        else
            self->m_main.sheetTabs().open(project.existingRaws(), false, true, true, false);
    };
    m_main.views().navigator->onLeaveProject = [self] {
        if (self)
            self->closeProjectView();
    };
    m_main.views().navigator->onNewProject = [self] {
        if (self)
            self->showNewProject();
    };
    m_main.views().navigator->onIngestProject = [self](const Project &project) {
        if (!self)
            return;
        ProjectStore::setCurrent(project);
        if (self->onWantIngest)
            self->onWantIngest(project);
    };
    m_main.views().navigator->onEditProject = [self](const Project &project) {
        if (self)
            self->showEditProject(project);
    };
    m_main.views().navigator->whyNotEditable = [self](const Project &project) -> std::optional<QString> {
        if (self && project.wedding.value_or(false))
            return self->whyNoWeddingWindow();
        return std::nullopt;
    };
    m_main.views().navigator->onPeople = [self](const Project &project) {
        if (self)
            self->showPeople(project);
    };
    m_main.views().navigator->onPeopleFolder = [self](const QString &folder, bool withSubfolders) {
        if (self)
            self->showPeople(folder, withSubfolders);
    };
}

void ProjectsAndPeople::showNewProject()
{
    NewProjectView *sheet =
        NewProjectView::present(NewProjectForm::fromSettings(), newProjectSize, m_main.window());
    FolderOrganiserOpener::offer(*sheet);
    const QPointer<ProjectsAndPeople> self(this);
    // A new project leads straight to the ingest window for it.
    connect(sheet, &NewProjectView::created, this, [self](const Project &project) {
        if (self && self->onWantIngest)
            self->onWantIngest(project);
    });
}

void ProjectsAndPeople::showEditProject(const Project &project)
{
    // What becomes of the edited project is the editor's business: nothing follows here.
    if (project.wedding.value_or(false)) {
        if (weddingProjects.makeView)
            Sheet::present(m_main.window(), QStringLiteral("Edit Project"), editWeddingSize, false,
                           [this, project](Sheet::Close close) {
                               return weddingProjects.makeView(project, std::move(close), [](const Project &) {});
                           });
        return;
    }
    NewProjectForm form = NewProjectForm::fromSettings();
    form.editing = project;
    FolderOrganiserOpener::offer(*NewProjectView::present(std::move(form), editProjectSize, m_main.window()));
}

std::optional<QString> ProjectsAndPeople::whyNoWeddingWindow() const
{
    return weddingProjects.makeView ? std::nullopt : std::optional(Unavailable::weddingProjects);
}

void ProjectsAndPeople::showNewWeddingProject()
{
    m_main.hideHome();
    if (!weddingProjects.makeView)
        return;
    const QPointer<ProjectsAndPeople> self(this);
    Sheet::present(m_main.window(), QStringLiteral("New Wedding Project"), newWeddingSize, false,
                   [this, self](Sheet::Close close) {
                       const auto made = [self](const Project &project) {
                           ProjectStore::setCurrent(project);
                           if (self)
                               self->m_main.sheetTabs().open({project.raws()}, false, true, true, false);
                       };
                       return weddingProjects.makeView(std::nullopt, std::move(close), made);
                   });
}

void ProjectsAndPeople::openProjectView(const Project &project)
{
    m_main.hideHome();
    if (!m_main.sheetTabs().currentTabIsUntitled())
        m_main.sheetTabs().newTab();
    // Built after the new tab: showing it builds the panel of the project the navigator
    // was still inside.
    makeProjectPanel(project);
    m_projectViewTab = m_main.sheetTabs().tabs()[m_main.sheetTabs().currentTab()];
    m_main.views().navigator->enterProject(project);
    m_main.show(m_main.sheetTabs().tabs()[m_main.sheetTabs().currentTab()], false);
    m_main.views().sheet->relayout();
}

void ProjectsAndPeople::closeProjectView()
{
    dropProjectPanel();
    m_projectViewTab.reset();
    m_main.views().navigator->leaveProject();
    if (m_main.sheetTabs().currentTab() >= 0 && m_main.sheetTabs().currentTab() < m_main.sheetTabs().tabs().size())
        m_main.show(m_main.sheetTabs().tabs()[m_main.sheetTabs().currentTab()], false);
}

void ProjectsAndPeople::dropProjectPanel()
{
    if (m_projectPanelModel) {
        m_projectPanelModel->cancelled = true;
        // Later, with the view: the panel's own Close button may be what asked.
        m_projectPanelModel->deleteLater();
    }
    if (m_projectPanel) {
        QList<QWidget *> body = m_main.views().sheet->body();
        body.removeAll(m_projectPanel.data());
        m_projectPanel->hide();
        m_projectPanel->deleteLater();
        m_main.views().sheet->setBody(body);
    }
    m_projectPanel.clear();
    m_projectPanelModel.clear();
}

std::optional<Project> ProjectsAndPeople::projectViewShowing() const
{
    const int current = m_main.sheetTabs().currentTab();
    if (m_main.homeShown() || !m_projectPanelModel || current < 0 || current >= m_main.sheetTabs().tabs().size()
        || m_projectViewTab.lock() != m_main.sheetTabs().tabs()[current])
        return std::nullopt;
    return m_projectPanelModel->project();
}

ProjectPanelView *ProjectsAndPeople::projectPanel() const
{
    return m_projectPanel;
}

ProjectPanelModel *ProjectsAndPeople::projectPanelModel() const
{
    return m_projectPanelModel;
}

void ProjectsAndPeople::makeProjectPanel(const Project &project)
{
    dropProjectPanel();
    auto *model = new ProjectPanelModel(project, this);
    const QPointer<ProjectsAndPeople> self(this);
    model->open = [self](const QString &folder, bool withSubfolders) {
        if (self)
            self->m_main.sheetTabs().open({folder}, false, false, withSubfolders, false);
    };
    model->findPeople = [self, project] {
        if (self)
            self->showPeople(project);
    };
    model->findWords = [self, project] {
        if (!self)
            return;
        self->m_main.sheetTabs().open(project.existingRaws(), false, false, true, false);
        self->m_main.findCommands().showFind(false, QSet<QString>{FindQuery::wordsInPhotos});
    };
    model->close = [self] {
        if (self)
            self->closeProjectView();
    };
    m_projectPanelModel = model;

    m_projectPanel = new ProjectPanelView(model);
    m_main.views().sheet->setBody(m_main.views().sheet->body() << m_projectPanel.data());
}

bool ProjectsAndPeople::showsProjectPanel(const std::shared_ptr<SheetTab> &tab)
{
    if (tab->library) {
        if (m_projectViewTab.lock() == tab)
            m_projectViewTab.reset();
        return false;
    }
    const std::optional<Project> &focused = m_main.views().navigator->focusedProject();
    if (Finish::on() && focused && m_projectViewTab.lock() != tab) {
        const QPointer<ProjectPanelModel> &model = m_projectPanelModel;
        if (!m_projectPanel || !model || !sameFolder(model->project(), *focused))
            makeProjectPanel(*focused);
        m_projectViewTab = tab;
    }
    return m_projectViewTab.lock() == tab && m_projectPanel;
}
