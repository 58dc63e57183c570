/*
 * Fills the sidebar's projects list, answers its clicks and menu, and switches the sidebar between
 * all projects and a single entered one. m_focused holds the entered project; shownProjects()
 * gives either it or m_allProjects, and row numbers have meaning only against that list. A reload
 * reads the store on a pool thread and returns through applyProjects, which rebuilds the rows and
 * restores the selection. A stage change goes the other way: it is written to the store, and the
 * rows follow on the next reload. Opening, ingesting and similar acts are handed to callbacks,
 * which may be unset.
 */
#include "Korvelo/Navigator/Sidebar.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Korvelo/Navigator/ProjectCard.h"
#include "Korvelo/Navigator/ProjectRow.h"
#include "Korvelo/Navigator/RowList.h"
#include "Korvelo/Navigator/SidebarPane.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Projects/ProjectWatch.h"
#include "Platform/Settings/Defaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QThreadPool>
#include <QTimer>

namespace {

constexpr int cardHeight = 66;
constexpr int openCardHeight = 112;

// The cleaning is purely textual: "/shoots/a/../b/" becomes "/shoots/b", while symbolic links and
// letter case stay as they are. Both sides of a comparison need it, or a trailing slash would make
// one folder look like two.
QString standardised(const QString &folder)
{
    return QDir::cleanPath(folder);
}

// The first of `projects` in `folder`, by standardised path.
int rowOfFolder(const QList<Project> &projects, const QString &folder)
{
    // `folder` must arrive already standardised, since only the projects' side is cleaned here.
    // The result is -1 when nothing matches, so callers test it before indexing.
    for (int row = 0; row < projects.size(); ++row)
        if (standardised(projects[row].folder) == folder)
            return row;
    return -1;
}

} // namespace

void Sidebar::wireProjectsList()
{
    // The project is looked up when the click arrives, so the row is matched against the list
    // shown at that moment; a row outside it is ignored.
    connect(m_projectsList, &RowList::clicked, this, [this](int row) {
        const QList<Project> shown = shownProjects();
        if (row >= 0 && row < shown.size())
            m_tree->openInNavigator(shown[row].folder);
    });
    connect(m_projectsList, &RowList::doubleClicked, this, &Sidebar::projectDoubleClicked);
    connect(m_projectsList, &RowList::menuRequested, this, [this](int row, const QPoint &at) {
        // The menu is a child of the sidebar, so without the unique_ptr each request would leave
        // another menu alive until the sidebar itself went.
        std::unique_ptr<QMenu> menu(projectMenu(row));
        menu->exec(at);
    });
}

// The store reads project files, which may sit on slow drives: never on the main thread.
// Overlapping reloads each apply the list they read, so the last to arrive wins.
void Sidebar::reloadProjects()
{
    QThreadPool::globalInstance()->start([self = QPointer<Sidebar>(this)] {
        QList<Project> projects = ProjectStore::all();
        QMetaObject::invokeMethod(
            qApp,
            [self, projects = std::move(projects)] {
                // Tested on the main thread, where the sidebar lives, so it cannot vanish between
                // the test and the call. If it went while the store was being read, the list is
                // dropped.
                if (self)
                    self->applyProjects(projects);
            },
            Qt::QueuedConnection);
    });
}

void Sidebar::applyProjects(const QList<Project> &projects)
{
    // Taken before m_allProjects changes, because the selected row number counts in the old list.
    // The selection is carried over by folder: a project selected at row 2 that the new list holds
    // at row 0 is selected again at row 0.
    const QList<Project> before = shownProjects();
    const int selected = m_projectsList->selectedRow();
    const QString remembered =
        selected >= 0 && selected < before.size() ? standardised(before[selected].folder) : QString();
    m_allProjects = projects;
    // The entered project takes its fresh copy before the rows are built from it. When its folder
    // is not in the new list the old copy stays, so a reload does not end the entered state.
    if (m_focused) {
        const int row = rowOfFolder(projects, standardised(m_focused->folder));
        if (row >= 0)
            m_focused = projects[row];
    }
    showProjectRows();
    if (!remembered.isEmpty()) {
        const int row = rowOfFolder(shownProjects(), remembered);
        if (row >= 0)
            m_projectsList->selectRow(row);
    }
    // Emitted last, so that directly connected receivers find the rows and the selection already
    // renewed.
    emit projectsReloaded();
}

// While a project is entered the list has exactly one row, number 0. Callers get a list of their
// own, which stays valid when m_focused or m_allProjects changes.
QList<Project> Sidebar::shownProjects() const
{
    return m_focused ? QList<Project>{*m_focused} : m_allProjects;
}

void Sidebar::showProjectRows()
{
    QList<RowList::Row> rows;
    for (const Project &project : shownProjects()) {
        // With the new look off the height is ProjectRow::height, entered or not. With it on, a
        // card is 66 high in the full list and 112 when its project is entered.
        const int height = !Finish::on() ? ProjectRow::height : m_focused ? openCardHeight : cardHeight;
        rows.append({projectView(project), height});
    }
    m_projectsList->setRows(rows);
}

QWidget *Sidebar::projectView(const Project &project)
{
    if (!Finish::on()) {
        auto *row = new ProjectRow(project, m_projectsList->column());
        for (QCheckBox *box : row->boxes())
            // The box acts on its state, not on a click: a screen reader ticks a box without one.
            connect(box, &QCheckBox::toggled, this, [this, box] { stageTicked(box); });
        return row;
    }
    auto *card = new ProjectCard(project, m_focused.has_value(), m_projectsList->column());
    QPointer<Sidebar> self(this);
    // The card's callbacks are plain functions, which Qt does not disconnect when the sidebar is
    // destroyed, as it does for the connect() above. Each therefore checks a QPointer first.
    card->onStage = [self](const Project &project, const QString &stage, bool value) {
        if (self)
            self->setStage(project, stage, value);
    };
    card->onIngest = [self](const Project &project) {
        if (self && self->onIngestProject)
            self->onIngestProject(project);
    };
    card->onPeople = [self](const Project &project) {
        if (self && self->onPeople)
            self->onPeople(project);
    };
    return card;
}

// A box knows its project only by its name: the folder, "|" and the stage. Folder paths
// may hold "|" themselves, so the stage is what follows the last one.
void Sidebar::stageTicked(QCheckBox *box)
{
    const QString identifier = box->objectName();
    // For "/shoots/a|b|culled" the last bar is at index 11, giving the folder "/shoots/a|b" and
    // the stage "culled". A name without a bar is ignored silently.
    const qsizetype bar = identifier.lastIndexOf(QLatin1Char('|'));
    if (bar < 0)
        return;
    const auto project = Project::load(identifier.left(bar));
    if (!project)
        return refuse();
    setStage(*project, identifier.mid(bar + 1), box->isChecked());
}

// The change goes to the project file as it is now, not to the copy the row was made
// from; the rows show it once the store's notification has reloaded the list.
void Sidebar::setStage(const Project &project, const QString &stage, bool value)
{
    auto current = Project::load(project.folder);
    if (!current)
        return refuse();
    ProjectCard::setFlag(*current, stage, value);
    // Only Project::Failure is handled here, with the beep and its message; any other exception
    // passes to the caller.
    try {
        ProjectStore::update(*current);
    } catch (const Project::Failure &failure) {
        refuse();
        showProblem(QString::fromUtf8(failure.what()));
    }
}

void Sidebar::refuse() const
{
    Beep::sound();
}

void Sidebar::projectDoubleClicked(int row)
{
    const QList<Project> shown = shownProjects();
    // An entered project is the only one shown, so a double-click reported for any row, even one
    // out of range, counts as a double-click on it.
    if (m_focused)
        row = 0;
    if (row >= 0 && row < shown.size() && onOpenProject)
        onOpenProject(shown[row]);
}

void Sidebar::newProjectClicked()
{
    // One button serves both acts, and styleProjectButton gives it the matching words. While a
    // project is entered, an unset onLeaveProject means the click does nothing; it does not fall
    // through to making a new project.
    if (isProjectEntered()) {
        if (onLeaveProject)
            onLeaveProject();
    } else if (onNewProject) {
        onNewProject();
    }
}

QMenu *Sidebar::projectMenu(int row)
{
    auto *menu = new QMenu(this);
    menu->setAccessibleName(tr("Project menu"));
    // A greyed item says why in its tool tip.
    menu->setToolTipsVisible(true);
    const QList<Project> shown = shownProjects();
    // A request away from the rows gets a menu holding the New Project item alone.
    if (row < 0 || row >= shown.size()) {
        connect(menu->addAction(tr("New Project…")), &QAction::triggered, this, [this] {
            if (onNewProject)
                onNewProject();
        });
        return menu;
    }
    const Project &project = shown[row];
    const QString folder = project.folder;
    addProjectItem(menu, tr("Open Project"), folder, &onOpenProject);
    addProjectItem(menu, tr("People…"), folder, &onPeople);
    addProjectItem(menu, tr("Ingest into This Project…"), folder, &onIngestProject);
    QAction *edit = addProjectItem(menu, tr("Edit Project Details…"), folder, &onEditProject);
    // An unset whyNotEditable, or one that returns no reason, leaves the item as it is.
    if (const std::optional<QString> why = whyNotEditable ? whyNotEditable(project) : std::nullopt)
        Unavailable::mark(*edit, why);
    QAction *reveal = menu->addAction(tr("Show in File Manager"));
    reveal->setData(folder);
    connect(reveal, &QAction::triggered, this, [this, folder] { UnopenedNotice::tell(this, FileManager::showItems({folder})); });
    if (project.backupPath) {
        QAction *mirror = menu->addAction(tr("Back Up Selects and Lightroom Changes"));
        mirror->setData(folder);
        mirror->setCheckable(true);
        // The store of choices lists the projects left out, so the tick is the reverse of
        // membership: a folder absent from leftOut() shows as ticked.
        mirror->setChecked(!ProjectWatch::leftOut().contains(standardised(folder)));
        connect(mirror, &QAction::triggered, this, [this, folder] { toggleProjectWatch(folder); });
    }
    menu->addSeparator();
    QAction *remove = menu->addAction(tr("Remove from List (keeps the files)"));
    remove->setData(folder);
    connect(remove, &QAction::triggered, this, [folder] {
        if (const auto project = Project::load(folder))
            ProjectStore::remove(*project);
    });
    return menu;
}

// The item acts on the project as its file holds it when chosen; nothing when it no
// longer loads.
QAction *Sidebar::addProjectItem(QMenu *menu, const QString &title, const QString &folder,
                                 const std::function<void(const Project &)> *callback)
{
    QAction *item = menu->addAction(title);
    item->setData(folder);
    // `callback` points at the sidebar's own member, so the function set at the time of choosing
    // is the one called. The pointer must outlive the item, which is why it has to be a member and
    // not a local.
    connect(item, &QAction::triggered, this, [folder, callback] {
        const auto project = Project::load(folder);
        if (project && *callback)
            (*callback)(*project);
    });
    return item;
}

void Sidebar::toggleProjectWatch(const QString &folder)
{
    const auto project = Project::load(folder);
    if (!project)
        return;
    // The present state doubles as the new value: a project now mirrored gives true and becomes
    // left out, and one left out gives false and is mirrored again.
    const bool mirrored = !ProjectWatch::leftOut().contains(standardised(folder));
    ProjectWatch::shared().setLeftOut(*project, mirrored);
}

void Sidebar::enterProject(const Project &project)
{
    // Set first, because styleProjectButton and showProjectRows both read m_focused to decide what
    // to show.
    m_focused = project;
    SidebarPane *pane = this->pane(projectsTitle);
    pane->label()->setText(tr("Project"));
    styleProjectButton();
    setProjectEntered(true);
    showProjectRows();
    openProjectFolderInTree(project);
    // Runs once control is back in the event loop, after the new rows and the tree's selection are
    // in place.
    QTimer::singleShot(0, this, [this] {
        placeDividers();
        const QModelIndex selected = m_tree->currentIndex();
        if (!selected.isValid())
            return;
        // The selected folder comes to rest near the top with up to eight rows below it.
        QModelIndex last = selected;
        for (int row = 0; row < 8 && m_tree->indexBelow(last).isValid(); ++row)
            last = m_tree->indexBelow(last);
        // The order matters: scrolling to the lower row first and to the row above the selection
        // last means that, in a tree too short for both, the selection's end wins.
        m_tree->scrollTo(last);
        const QModelIndex above = m_tree->indexAbove(selected);
        m_tree->scrollTo(above.isValid() ? above : selected);
    });
}

void Sidebar::leaveProject()
{
    if (!m_focused)
        return;
    m_focused.reset();
    pane(projectsTitle)->label()->setText(tr("Projects"));
    styleProjectButton();
    setProjectEntered(false);
    showProjectRows();
    QTimer::singleShot(0, this, &Sidebar::placeDividers);
}

// "+ New", or while a project is entered the orange "✕ Close Project".
void Sidebar::styleProjectButton()
{
    SidebarPane *pane = this->pane(projectsTitle);
    QPushButton *button = pane->button();
    if (m_focused) {
        button->setText(tr("✕ Close Project"));
        button->setToolTip(tr("Leave %1 and show all your projects").arg(m_focused->name));
        button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(232, 135, 58); color: white; "
                                             "font-weight: 600; border-radius: 6px; padding: 0 6px; }"));
    } else {
        button->setText(tr("+ New"));
        button->setToolTip(QString());
        button->setStyleSheet(QString());
    }
    button->setAccessibleName(button->text());
    // The two titles differ in width, so the pane has to place its button anew.
    pane->relayout();
}

// The tree opens at the project folder and at its RAW folder inside, where that is
// another folder.
void Sidebar::openProjectFolderInTree(const Project &project)
{
    m_tree->collapseAll();
    m_tree->openInNavigator(project.folder);
    // A window not yet on screen keeps its focus as it was.
    if (window() && window()->isVisible())
        m_tree->setFocus();
    const QModelIndex selected = m_tree->currentIndex();
    if (!selected.isValid())
        return;
    m_tree->expand(selected);
    const QString raws = standardised(project.raws());
    if (raws == standardised(project.folder))
        return;
    const QAbstractItemModel *model = m_tree->model();
    // Only the direct children are searched, and the first match ends the search. Without a match
    // the project folder alone stays expanded.
    for (int row = 0; row < model->rowCount(selected); ++row) {
        const QModelIndex child = model->index(row, 0, selected);
        if (standardised(m_tree->folderAt(child)) == raws) {
            m_tree->expand(child);
            return;
        }
    }
}

// A double-click on a project's own folder, with the new look on, asks how to open it.
bool Sidebar::offerProjectFolder(const QString &folder)
{
    if (!Finish::on())
        return false;
    const auto project = Project::load(folder);
    // False tells the caller that nothing was asked. The second test turns down a project that
    // loads from this path but names another folder as its own.
    if (!project || standardised(project->folder) != standardised(folder))
        return false;
    askProjectFolder(*project);
    return true;
}

void Sidebar::askProjectFolder(const Project &project)
{
    const Alert alert{
        QStringLiteral("“") + project.name + QStringLiteral("” is a project's folder"),
        tr("Open it as the project (its days, Find People, Find Words, and a card put in opens its Ingest), or as "
           "an ordinary contact sheet?"),
        {tr("Open as Project"), tr("Open Folder"), tr("Open Folder and Subfolders"), Alert::cancel}};
    // The alert may run for a long time, and the sidebar can be destroyed meanwhile; no member may
    // be touched before the test below.
    QPointer<Sidebar> self(this);
    // Modal to the main window only, when the navigator sits in one.
    const int answer = runAlert(alert, parentWidget() ? window() : nullptr);
    if (!self)
        return;
    const auto newTab = Defaults::standard().boolValue(QStringLiteral("doubleClickNewSheet")).value_or(true);
    // The answer is the button's place in the alert's list: 0 opens the project, 1 the folder, 2
    // the folder with its subfolders. Cancel, at 3, matches neither branch.
    if (answer == 0 && onOpenProject)
        onOpenProject(project);
    else if ((answer == 1 || answer == 2) && onOpenWith)
        onOpenWith({project.folder}, newTab, answer == 2);
}
