// The project windows the main window opens, and the project panel it shows over an
// untitled tab while the navigator is inside a project.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/ProjectPanel/ProjectPanelModel.h"
#include "Korvelo/ProjectPanel/ProjectPanelView.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "KorveloCore/Metadata/EditingAids/FindQuery.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QDialog>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {

const QSize newProjectSize(560, 560);
const QSize editProjectSize(560, 640);
const QSize newWeddingSize(720, 680);
const QSize editWeddingSize(720, 640);

// A view built apart, shown as a sheet of `window` at a fixed size; the view's close
// action ends the sheet.
QDialog *presentSheet(QWidget *window, const QString &title, QSize size,
                      const std::function<QWidget *(std::function<void()> close)> &makeView)
{
    auto *sheet = new QDialog(window, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(title);
    sheet->setAccessibleName(title);
    sheet->setFixedSize(size);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeView([sheet = QPointer<QDialog>(sheet)] {
        if (sheet)
            sheet->close();
    }));
    sheet->open();
    return sheet;
}

bool sameFolder(const Project &a, const Project &b)
{
    return Project::standardised(a.folder) == Project::standardised(b.folder);
}

} // namespace

void MainController::wireProjectRows()
{
    const QPointer<MainController> self(this);
    m_navigator->onOpenProject = [self](const Project &project) {
        if (!self)
            return;
        ProjectStore::setCurrent(project);
        if (Finish::on())
            self->openProjectView(project);
        else
            self->open(project.existingRaws(), false, true, true, false);
    };
    m_navigator->onLeaveProject = [self] {
        if (self)
            self->closeProjectView();
    };
    m_navigator->onNewProject = [self] {
        if (self)
            self->showNewProject();
    };
    m_navigator->onIngestProject = [self](const Project &project) {
        if (!self)
            return;
        ProjectStore::setCurrent(project);
        if (self->onWantIngest)
            self->onWantIngest(project);
    };
    m_navigator->onEditProject = [self](const Project &project) {
        if (self)
            self->showEditProject(project);
    };
    m_navigator->onPeople = [self](const Project &project) {
        if (self)
            self->showPeople(project);
    };
    m_navigator->onPeopleFolder = [self](const QString &folder, bool withSubfolders) {
        if (self)
            self->showPeople(folder, withSubfolders);
    };
}

void MainController::showNewProject()
{
    NewProjectView *sheet = NewProjectView::present(NewProjectForm::fromSettings(), newProjectSize, m_window.get());
    const QPointer<MainController> self(this);
    // A new project leads straight to the ingest window for it.
    connect(sheet, &NewProjectView::created, this, [self](const Project &project) {
        if (self && self->onWantIngest)
            self->onWantIngest(project);
    });
}

void MainController::showEditProject(const Project &project)
{
    // What becomes of the edited project is the editor's business: nothing follows here.
    if (project.wedding.value_or(false)) {
        if (weddingProjects.makeView)
            presentSheet(m_window.get(), QStringLiteral("Edit Project"), editWeddingSize,
                         [this, project](std::function<void()> close) {
                             return weddingProjects.makeView(project, std::move(close), [](const Project &) {});
                         });
        return;
    }
    NewProjectForm form = NewProjectForm::fromSettings();
    form.editing = project;
    NewProjectView::present(std::move(form), editProjectSize, m_window.get());
}

void MainController::showNewWeddingProject()
{
    hideHome();
    if (!weddingProjects.makeView)
        return;
    const QPointer<MainController> self(this);
    presentSheet(m_window.get(), QStringLiteral("New Wedding Project"), newWeddingSize,
                 [this, self](std::function<void()> close) {
                     return weddingProjects.makeView(std::nullopt, std::move(close), [self](const Project &project) {
                         ProjectStore::setCurrent(project);
                         if (self)
                             self->open({project.raws()}, false, true, true, false);
                     });
                 });
}

void MainController::openProjectView(const Project &project)
{
    hideHome();
    if (!currentTabIsUntitled())
        newTab();
    // Built after the new tab: showing it builds the panel of the project the navigator
    // was still inside.
    makeProjectPanel(project);
    m_projectViewTab = tabs[currentTab];
    m_navigator->enterProject(project);
    show(tabs[currentTab], false);
    m_sheet->relayout();
}

void MainController::closeProjectView()
{
    dropProjectPanel();
    m_projectViewTab.reset();
    m_navigator->leaveProject();
    if (currentTab >= 0 && currentTab < tabs.size())
        show(tabs[currentTab], false);
}

void MainController::dropProjectPanel()
{
    if (m_projectPanelModel) {
        m_projectPanelModel->cancelled = true;
        // Later, with the view: the panel's own Close button may be what asked.
        m_projectPanelModel->deleteLater();
    }
    if (m_projectPanel) {
        QList<QWidget *> body = m_sheet->body();
        body.removeAll(m_projectPanel.data());
        m_projectPanel->hide();
        m_projectPanel->deleteLater();
        m_sheet->setBody(body);
    }
    m_projectPanel.clear();
    m_projectPanelModel.clear();
}

std::optional<Project> MainController::projectViewShowing() const
{
    if (homeShown || !m_projectPanelModel || currentTab < 0 || currentTab >= tabs.size()
        || m_projectViewTab.lock() != tabs[currentTab])
        return std::nullopt;
    return m_projectPanelModel->project();
}

ProjectPanelView *MainController::projectPanel() const
{
    return m_projectPanel;
}

ProjectPanelModel *MainController::projectPanelModel() const
{
    return m_projectPanelModel;
}

void MainController::makeProjectPanel(const Project &project)
{
    dropProjectPanel();
    auto *model = new ProjectPanelModel(project, this);
    const QPointer<MainController> self(this);
    model->open = [self](const QString &folder, bool withSubfolders) {
        if (self)
            self->open({folder}, false, false, withSubfolders, false);
    };
    model->findPeople = [self, project] {
        if (self)
            self->showPeople(project);
    };
    model->findWords = [self, project] {
        if (!self)
            return;
        self->open(project.existingRaws(), false, false, true, false);
        self->showFind(false, QSet<QString>{FindQuery::wordsInPhotos});
    };
    model->close = [self] {
        if (self)
            self->closeProjectView();
    };
    m_projectPanelModel = model;

    m_projectPanel = new ProjectPanelView(model);
    m_sheet->setBody(m_sheet->body() << m_projectPanel.data());
}

bool MainController::showsProjectPanel(const std::shared_ptr<SheetTab> &tab)
{
    if (tab->library) {
        if (m_projectViewTab.lock() == tab)
            m_projectViewTab.reset();
        return false;
    }
    const std::optional<Project> &focused = m_navigator->focusedProject();
    if (Finish::on() && focused && m_projectViewTab.lock() != tab) {
        if (!m_projectPanel || !m_projectPanelModel || !sameFolder(m_projectPanelModel->project(), *focused))
            makeProjectPanel(*focused);
        m_projectViewTab = tab;
    }
    return m_projectViewTab.lock() == tab && m_projectPanel;
}
