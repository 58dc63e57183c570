#pragma once

#include "Korvelo/MainWindow/Seams/Window/PeopleWindowSource.h"
#include "Korvelo/MainWindow/Seams/Sheet/ProjectViewShowing.h"
#include "Korvelo/MainWindow/Seams/Window/WeddingProjectSource.h"
#include "KorveloCore/Analysis/PeopleGrouper.h"
#include "KorveloCore/Projects/Project.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FindShowing;
class KeyTargets;
class PanelShowing;
class ParentWindow;
class ProjectPanelModel;
class ProjectPanelView;
class SheetFiltering;
class SheetLoading;
class SheetShowing;
class ShownLibrary;
class TabChanges;
class TabChoosing;
class TabMaking;
class UserMessages;
class WindowViews;
struct SheetTab;

// The project windows the main window opens, the project panel it shows over an untitled
// tab while the navigator is inside a project, the People windows and the sheets of the
// people found in them. A QObject so that the navigator's rows, the panel and the windows
// built apart, which may call back later, can tell it is gone.
//
// Threads: main thread only.
class ProjectsAndPeople : public QObject, public ProjectViewShowing
{
    Q_OBJECT

public:
    // Asks the application for the ingest window for a project (none: it chooses one).
    std::function<void(const std::optional<Project> &project)> onWantIngest;
    // The wedding project window, built apart.
    WeddingProjectSource weddingProjects;
    // The People window's view and the face model; unset, the face model counts as missing.
    PeopleWindowSource peopleWindows;
    // What the projects and people reach, each through the part of its owner they need.
    struct Neighbours
    {
        ShownLibrary &sheet;
        WindowViews &views;
        ParentWindow &window;
        SheetShowing &showing;
        // The photos Not This Person takes out.
        KeyTargets &keys;
        SheetLoading &loading;
        TabChoosing &tabs;
        TabChanges &tabChanges;
        TabMaking &tabMaking;
        SheetFiltering &filtering;
        FindShowing &find;
        PanelShowing &panels;
        UserMessages &messages;
    };
    explicit ProjectsAndPeople(const Neighbours &neighbours);

    // ---- Project windows and the project view (ProjectsAndPeople.cpp) --------------------

    // The navigator's project rows open, leave, ingest, edit and find people through here.
    void wireProjectRows();
    // The New Project sheet on the main window; a project made there goes on to the ingest
    // window.
    void showNewProject();
    // The project's editor as a sheet: the wedding editor for a wedding season, else the
    // New Project sheet editing it.
    void showEditProject(const Project &project);
    // Why the wedding project window cannot open: it is not set (it is built apart). None
    // once it is.
    std::optional<QString> whyNoWeddingWindow() const;
    // The New Wedding Project sheet, the Home screen taken away first; the season made
    // becomes the current project and its RAW folder opens with subfolders in a new tab.
    void showNewWeddingProject();
    // The project's panel over an untitled tab (the shown one, else a new one), the
    // navigator inside the project.
    void openProjectView(const Project &project);
    // Takes the panel away: the navigator lists every project, the empty sheet comes back.
    void closeProjectView();
    // The project whose panel is the shown tab while the Home screen is not up; none
    // otherwise.
    std::optional<Project> projectViewShowing() const override;
    // The panel and its model while they exist.
    ProjectPanelView *projectPanel() const;
    ProjectPanelModel *projectPanelModel() const;
    // Step of show(): whether the untitled `tab` shows the project panel.
    bool showsProjectPanel(const std::shared_ptr<SheetTab> &tab);

    // ---- People windows (ProjectsAndPeople_People.cpp) -----------------------------------

    // Find People: the People window for `project`, else for the shown sheet's folder when
    // it lies in no project, else for the sheet's project or the current one; a failure
    // banner when there is none, when face recognition is not in this version or its
    // model is missing. One window per key.
    void showPeople(const std::optional<Project> &project);
    // The People window for one folder: its project's, or a loose project's when the folder
    // lies in none, except on a memory card or a read-only drive, which get a banner.
    void showPeople(const QString &folder, bool recursive);

    // ---- People from the sheet (ProjectsAndPeople_PersonSheet.cpp) -----------------------

    // A person chosen in a People window: a sheet of the photos within `scope` (and its
    // subfolders with `recursive`) showing only the person's, largest face first, in the
    // shown untitled tab or a new one.
    void openPerson(const Project &project, const PeopleGrouper::Person &person, const QString &scope, bool recursive);
    // Not This Person: takes the target photos out of the person of the shown person sheet,
    // stores the correction, shows the sheet without them and has the project regrouped.
    // Nothing without a person sheet, targets or people scanned for the project.
    void notThisPerson();

private:
    // Why no People window can open, none when one can.
    std::optional<QString> whyNoPeople() const;
    // Builds the panel for `project` in place of the one there, whose counting stops.
    void makeProjectPanel(const Project &project);
    // Stops the panel model's counting and takes the panel out of the sheet.
    void dropProjectPanel();

    Neighbours m_neighbours;
    std::weak_ptr<SheetTab> m_projectViewTab;
    QPointer<ProjectPanelView> m_projectPanel;
    QPointer<ProjectPanelModel> m_projectPanelModel;
};
