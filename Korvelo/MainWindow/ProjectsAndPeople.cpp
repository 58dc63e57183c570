/*
 * Opens projects from the navigator's rows and keeps at most one project panel in the sheet's
 * body, tied to one tab. openProjectView and showsProjectPanel build it through makeProjectPanel,
 * and closeProjectView removes it through dropProjectPanel. They share a weak pointer to the tab
 * and guarded pointers to the panel and its model, which have to change together. The callbacks
 * given to the navigator and the panel model hold a QPointer to this object and do nothing once it
 * is gone.
 */
#include "Korvelo/MainWindow/ProjectsAndPeople.h"

#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/MainWindow/Seams/Window/FindShowing.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetTab.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChoosing.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabMaking.h"
#include "Korvelo/MainWindow/Seams/Window/WindowViews.h"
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

// Projects are compared by folder alone, in standardised form, so an edited copy of a project
// still counts as the same one.
bool sameFolder(const Project &a, const Project &b)
{
    return Project::standardised(a.folder) == Project::standardised(b.folder);
}

} // namespace

ProjectsAndPeople::ProjectsAndPeople(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void ProjectsAndPeople::wireProjectRows()
{
    const QPointer<ProjectsAndPeople> self(this);
    m_neighbours.views.views().navigator->onOpenProject = [self](const Project &project) {
        if (!self)
            return;
        ProjectStore::setCurrent(project);
        // With Finish off there is no panel to show, and the project's existing RAW folders open
        // as a sheet instead.
        if (Finish::on())
            self->openProjectView(project);
        else
            self->m_neighbours.loading.open(project.existingRaws(), false, true, true, false);
    };
    m_neighbours.views.views().navigator->onLeaveProject = [self] {
        if (self)
            self->closeProjectView();
    };
    m_neighbours.views.views().navigator->onNewProject = [self] {
        if (self)
            self->showNewProject();
    };
    m_neighbours.views.views().navigator->onIngestProject = [self](const Project &project) {
        if (!self)
            return;
        // Made current before the ingest window is asked for, so that it finds the project in
        // place.
        ProjectStore::setCurrent(project);
        if (self->onWantIngest)
            self->onWantIngest(project);
    };
    m_neighbours.views.views().navigator->onEditProject = [self](const Project &project) {
        if (self)
            self->showEditProject(project);
    };
    // Only a wedding project can be refused, for the same unset makeView that makes
    // showEditProject do nothing. Others get no reason and stay editable.
    m_neighbours.views.views().navigator->whyNotEditable = [self](const Project &project) -> std::optional<QString> {
        if (self && project.wedding.value_or(false))
            return self->whyNoWeddingWindow();
        return std::nullopt;
    };
    m_neighbours.views.views().navigator->onPeople = [self](const Project &project) {
        if (self)
            self->showPeople(project);
    };
    m_neighbours.views.views().navigator->onPeopleFolder = [self](const QString &folder, bool withSubfolders) {
        if (self)
            self->showPeople(folder, withSubfolders);
    };
}

void ProjectsAndPeople::showNewProject()
{
    NewProjectView *sheet =
        NewProjectView::present(NewProjectForm::fromSettings(), newProjectSize, m_neighbours.window.window());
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
            Sheet::present(m_neighbours.window.window(), QStringLiteral("Edit Project"), editWeddingSize, false,
                           [this, project](Sheet::Close close) {
                               return weddingProjects.makeView(project, std::move(close), [](const Project &) {});
                           });
        // Returns even without a makeView, so a wedding project never falls through to the
        // ordinary editor.
        return;
    }
    // Starts from the saved settings as for a new project; setting `editing` is what turns the
    // form to this one.
    NewProjectForm form = NewProjectForm::fromSettings();
    form.editing = project;
    FolderOrganiserOpener::offer(
        *NewProjectView::present(std::move(form), editProjectSize, m_neighbours.window.window()));
}

std::optional<QString> ProjectsAndPeople::whyNoWeddingWindow() const
{
    return weddingProjects.makeView ? std::nullopt : std::optional(Unavailable::weddingProjects);
}

void ProjectsAndPeople::showNewWeddingProject()
{
    m_neighbours.showing.hideHome();
    if (!weddingProjects.makeView)
        return;
    const QPointer<ProjectsAndPeople> self(this);
    Sheet::present(m_neighbours.window.window(), QStringLiteral("New Wedding Project"), newWeddingSize, false,
                   [this, self](Sheet::Close close) {
                       const auto made = [self](const Project &project) {
                           // The new project becomes current even if this object has gone
                           // meanwhile; only opening its folder needs it.
                           ProjectStore::setCurrent(project);
                           if (self)
                               self->m_neighbours.loading.open({project.raws()}, false, true, true, false);
                       };
                       // No project is passed here, which asks for a new one; showEditProject
                       // passes the project to edit.
                       return weddingProjects.makeView(std::nullopt, std::move(close), made);
                   });
}

void ProjectsAndPeople::openProjectView(const Project &project)
{
    m_neighbours.showing.hideHome();
    if (!m_neighbours.tabMaking.currentTabIsUntitled())
        m_neighbours.tabMaking.newTab();
    // Built after the new tab: showing it builds the panel of the project the navigator
    // was still inside.
    makeProjectPanel(project);
    // Remembered before show, whose step showsProjectPanel compares the tab with it: finding it
    // equal, it keeps the panel just built. The current tab must be a valid index here, as nothing
    // checks it.
    m_projectViewTab = m_neighbours.tabs.tabs()[m_neighbours.tabs.currentTab()];
    m_neighbours.views.views().navigator->enterProject(project);
    m_neighbours.showing.show(m_neighbours.tabs.tabs()[m_neighbours.tabs.currentTab()], false);
    m_neighbours.views.views().sheet->relayout();
}

// The navigator leaves the project before the tab is shown again. While it still had a focused
// project, showsProjectPanel would build the panel anew for the untitled tab.
void ProjectsAndPeople::closeProjectView()
{
    dropProjectPanel();
    m_projectViewTab.reset();
    m_neighbours.views.views().navigator->leaveProject();
    if (m_neighbours.tabs.currentTab() >= 0 && m_neighbours.tabs.currentTab() < m_neighbours.tabs.tabs().size())
        m_neighbours.showing.show(m_neighbours.tabs.tabs()[m_neighbours.tabs.currentTab()], false);
}

void ProjectsAndPeople::dropProjectPanel()
{
    if (m_projectPanelModel) {
        // The model lives on until the event loop deletes it, so the flag has to tell its counting
        // to stop right away.
        m_projectPanelModel->cancelled = true;
        // Later, with the view: the panel's own Close button may be what asked.
        m_projectPanelModel->deleteLater();
    }
    if (m_projectPanel) {
        // Only the panel is taken out of the list; whatever else is in the sheet's body stays.
        QList<QWidget *> body = m_neighbours.views.views().sheet->body();
        body.removeAll(m_projectPanel.data());
        m_projectPanel->hide();
        m_projectPanel->deleteLater();
        m_neighbours.views.views().sheet->setBody(body);
    }
    // Cleared by hand, since a QPointer turns null only on deletion, which is still to come. Until
    // then projectViewShowing would go on answering with the old model.
    m_projectPanel.clear();
    m_projectPanelModel.clear();
}

// A tab that has been closed makes lock() give null, which matches no open tab, so the answer is
// none.
std::optional<Project> ProjectsAndPeople::projectViewShowing() const
{
    const QList<std::shared_ptr<SheetTab>> &tabs = m_neighbours.tabs.tabs();
    const int current = m_neighbours.tabs.currentTab();
    if (m_neighbours.showing.homeShown() || !m_projectPanelModel || current < 0 || current >= tabs.size()
        || m_projectViewTab.lock() != tabs[current])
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

// Each call starts a new model and view, so callers that want to keep a panel's progress must not
// come here for the same project; showsProjectPanel checks first.
void ProjectsAndPeople::makeProjectPanel(const Project &project)
{
    dropProjectPanel();
    // Owned by this object, so it goes with it if dropProjectPanel hasn't deleted it before.
    auto *model = new ProjectPanelModel(project, this);
    const QPointer<ProjectsAndPeople> self(this);
    model->open = [self](const QString &folder, bool withSubfolders) {
        if (self)
            self->m_neighbours.loading.open({folder}, false, false, withSubfolders, false);
    };
    // The project is copied into this callback and the next, as the reference passed in may not
    // outlive the call.
    model->findPeople = [self, project] {
        if (self)
            self->showPeople(project);
    };
    model->findWords = [self, project] {
        if (!self)
            return;
        // The photos are opened first, so that the search for words applies to their sheet and not
        // to the empty tab.
        self->m_neighbours.loading.open(project.existingRaws(), false, false, true, false);
        self->m_neighbours.find.showFind(false, QSet<QString>{FindQuery::wordsInPhotos});
    };
    model->close = [self] {
        if (self)
            self->closeProjectView();
    };
    m_projectPanelModel = model;

    m_projectPanel = new ProjectPanelView(model);
    // Added after what the body already holds; dropProjectPanel later removes just this widget.
    m_neighbours.views.views().sheet->setBody(m_neighbours.views.views().sheet->body() << m_projectPanel.data());
}

// More than a question: it may build the panel, move it to `tab` or forget the tab it was on.
bool ProjectsAndPeople::showsProjectPanel(const std::shared_ptr<SheetTab> &tab)
{
    // A tab with a library shows photos. If it was the project's tab it stops being so, and
    // projectViewShowing gives none from then on.
    if (tab->library) {
        if (m_projectViewTab.lock() == tab)
            m_projectViewTab.reset();
        return false;
    }
    const std::optional<Project> &focused = m_neighbours.views.views().navigator->focusedProject();
    if (Finish::on() && focused && m_projectViewTab.lock() != tab) {
        const QPointer<ProjectPanelModel> &model = m_projectPanelModel;
        // The panel is kept when it already shows the focused project. Going from untitled tab A
        // to a new tab B inside one project moves the panel to B with its counting undisturbed;
        // another project's folder brings a new panel.
        if (!m_projectPanel || !model || !sameFolder(model->project(), *focused))
            makeProjectPanel(*focused);
        m_projectViewTab = tab;
    }
    // The tab alone isn't enough: the panel may have been dropped while the tab was still
    // remembered.
    return m_projectViewTab.lock() == tab && m_projectPanel;
}
