#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Controls/TaskRow.h"
#include "Korvelo/Navigator/NamePrompt.h"
#include "Korvelo/Navigator/SidebarNode.h"
#include "KorveloCore/Projects/Project.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class FavoritesOutline;
class FolderOutline;
class NavigatorModel;
class NavigatorTree;
class QAbstractButton;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QMimeData;
class QModelIndex;
class QSplitter;
class RowList;
class SidebarPane;
class Volumes;

// The navigator: the dark column beside the contact sheet. A search field over four panes
// stacked in a split, each a header bar over its list: Projects, Favorites, Navigator (the
// folder tree) and Tasks. It holds no model of its own: its owners set the callbacks below
// (an unset one makes its event do nothing) and write the task rows; it tells them what
// the user asked for. The folder lists' right-click menus and the folder operations
// (new folder, new name, move to the Trash) are its own.
//
// The Projects pane lists the project store's projects (or the entered project alone) as
// plain rows or, with the new look, as cards; the Tasks pane lists the task rows its owners
// write. Both lists are rebuilt whole on every reload.
//
// Main thread only.
class Sidebar : public QWidget
{
    Q_OBJECT

public:
    // The folder tree's roots as the machine has them now, in the stored sort.
    static QList<SidebarNode::Ptr> standardRoots(const Volumes &volumes);

    // `roots` are the folder tree's; `volumes`, when given, keeps them in step with the
    // drives plugged in and decides which folders sit on a removable drive.
    explicit Sidebar(QList<SidebarNode::Ptr> roots, Volumes *volumes = nullptr, QWidget *parent = nullptr);
    ~Sidebar() override;

    // ---- For the main window to wire ----
    // Open a folder in the current sheet (a double-click, when onOpenWith is unset).
    std::function<void(const QString &folder)> onOpen;
    // Open folders as one sheet: in a new tab or replacing the current sheet, with or
    // without their subfolders.
    std::function<void(const QStringList &folders, bool newTab, bool withSubfolders)> onOpenWith;
    // Add folders to the current sheet.
    std::function<void(const QStringList &folders)> onAddToSheet;
    // How photos dragged onto a folder would go: Qt::CopyAction, Qt::MoveAction, or
    // Qt::IgnoreAction when the drag holds no photos. `allowed`: the operations the keys
    // held leave (Ctrl asks for a copy).
    std::function<Qt::DropAction(const QMimeData *drag, const QString &folder, Qt::DropActions allowed)> validatePhotoDrop;
    // Copies or moves the dragged photos into the folder; true when it took them.
    std::function<bool(const QMimeData *drag, const QString &folder, Qt::DropActions allowed)> dropPhotos;
    // Space Saver over folders, with or without their subfolders; unset, its items are
    // greyed.
    std::function<void(const QStringList &folders, bool withSubfolders)> onSpaceSaver;
    // Build the folders' thumbnails into the cache, with or without their subfolders.
    std::function<void(const QStringList &folders, bool withSubfolders)> onBuildThumbnails;
    // Paste the copied files into a folder; the owner calls showFolder() afterwards.
    std::function<void(const QString &folder)> onPasteInto;
    // How many files a paste would bring.
    std::function<int()> pasteCount;
    // A folder changed place: renamed (its new path) or moved to the Trash (nullopt).
    std::function<void(const QString &folder, const std::optional<QString> &now)> onFolderMoved;
    // Search this computer for a text.
    std::function<void(const QString &text)> onSearch;
    // Find people in a folder, with or without its subfolders.
    std::function<void(const QString &folder, bool withSubfolders)> onPeopleFolder;
    // The Projects pane's "+ New" and its menu's "New Project…".
    std::function<void()> onNewProject;
    // Leave the entered project: "✕ Close Project", or the new look switched off while one
    // was entered. The owner answers with leaveProject().
    std::function<void()> onLeaveProject;
    // Open a project (a double-click, "Open Project", "Open as Project"); the owner answers
    // with enterProject() when the new look is on.
    std::function<void(const Project &)> onOpenProject;
    std::function<void(const Project &)> onIngestProject;
    std::function<void(const Project &)> onEditProject;
    // Why a project's details cannot be edited now, none when they can: the menu's item is
    // greyed with the reason.
    std::function<std::optional<QString>(const Project &)> whyNotEditable;
    std::function<void(const Project &)> onPeople;
    // ---- For the application to wire ----
    // Dismiss the task rows carrying a key.
    std::function<void(const QString &key)> onDismissTask;
    // The act a task row offers (TaskRow::action) was pressed: the row's key, from the
    // event loop once the press is over.
    std::function<void(const QString &key)> onTaskAction;
    // The Tasks pane's "Log".
    std::function<void()> onShowLog;
    // Called after "Clear Done" dismissed the finished tasks.
    std::function<void()> onClearDone;
    // A double-click on the tasks list (else onShowLog).
    std::function<void()> onOpenTask;

    // ---- Task rows, written by their owners; each assignment emits tasksChanged ----
    const QList<TaskRow> &tasks() const { return m_tasks; }
    void setTasks(QList<TaskRow> rows);
    // A run's own row, by its key (TaskRow::runKey): written in place of the row with that
    // key, else after the others, so every run under way keeps a row of its own.
    void showTask(const TaskRow &row);
    // Takes the row with `key` away; nothing when there is none.
    void endTask(const QString &key);
    // Rows of background work (the backup drives), listed after tasks().
    const QList<TaskRow> &background() const { return m_background; }
    void setBackground(QList<TaskRow> rows);

    // ---- Projects ----
    // Reads the store's projects on a worker and shows them; the last list to arrive wins.
    // Also run on every "KorveloProjectsChanged".
    void reloadProjects();
    const QList<Project> &allProjects() const { return m_allProjects; }
    // The project the navigator is inside. While one is, the Projects pane shows it alone,
    // the Navigator pane sits above Favorites and the dividers take fixed places that are
    // not remembered.
    const std::optional<Project> &focusedProject() const { return m_focused; }
    bool isProjectEntered() const { return m_focused.has_value(); }
    void enterProject(const Project &project);
    void leaveProject();
    // Reloads the project file, sets one stage flag and saves it through the store; beeps
    // and changes nothing when the file no longer loads.
    void setStage(const Project &project, const QString &stage, bool value);
    // The menu for a right-click on a shown project (-1: below the last); the caller owns it.
    QMenu *projectMenu(int row);
    // The question how to open a project's own folder from the folder tree.
    void askProjectFolder(const Project &project);
    RowList *projectsList() const { return m_projectsList; }
    RowList *tasksList() const { return m_tasksList; }

    // ---- The folder lists ----
    NavigatorTree *tree() const { return m_tree; }
    FavoritesOutline *favoritesList() const { return m_favorites; }
    QLineEdit *searchField() const { return m_search; }
    QSplitter *split() const { return m_split; }
    SidebarPane *pane(const QString &title) const;
    // The panes in the split, top to bottom.
    QList<SidebarPane *> panesInOrder() const;
    // Follows the open sheet's folder: selects it in the tree unless it is the only
    // selected row already.
    void highlightFolder(const QString &folder);
    // Lists `folder`'s parent afresh and selects it (after a paste into a new folder).
    void showFolder(const QString &folder);
    // Drops every shown folder's tag colours so they are read again.
    void forgetFinderTags();

    // ---- The folder menus and operations ----
    // The menu for a right-click on `row` of `list` (empty below the last row); the
    // caller owns it.
    QMenu *folderMenu(FolderOutline *list, const QModelIndex &row);
    // The three folder operations with their dialogs.
    void newFolder(const QString &parent);
    void renameFolder(const QString &folder);
    void trashFolders(const QStringList &folders);
    // Whether the program may rename or trash `folder` (never system places, the home
    // folder's own folders or a drive's root).
    bool canChange(const QString &folder) const;

    // ---- Dividers ----
    // Puts the three dividers where the setting "sidebarDividers" says, or at their
    // standard places; nothing while the split is 300 pixels tall or less.
    void placeDividers();

    // The dialogs, replaceable for tests: the answer to an alert (the index of the button
    // pressed) and the name typed into a prompt (nullopt: cancelled).
    std::function<int(const Alert &)> alertRunner;
    std::function<std::optional<QString>(const NamePrompt &)> namePromptRunner;

signals:
    // The task rows changed (setTasks or setBackground).
    void tasksChanged();
    // A project list read by reloadProjects() is shown.
    void projectsReloaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The Projects pane's title, by which the pane is found again.
    static inline const QString projectsTitle = QStringLiteral("Projects");

    void wireOutline(FolderOutline *list);
    void wireProjectsList();
    void wireTasksList();
    void searched();
    void lookSwitched();
    void rememberDividers();
    void clearDoneClicked();
    void setProjectEntered(bool entered);
    void applyProjects(const QList<Project> &projects);
    QList<Project> shownProjects() const;
    void showProjectRows();
    QWidget *projectView(const Project &project);
    void stageTicked(QCheckBox *box);
    void projectDoubleClicked(int row);
    void newProjectClicked();
    QAction *addProjectItem(QMenu *menu, const QString &title, const QString &folder,
                            const std::function<void(const Project &)> *callback);
    void toggleProjectWatch(const QString &folder);
    bool offerProjectFolder(const QString &folder);
    void styleProjectButton();
    void openProjectFolderInTree(const Project &project);
    void showTaskRows();
    QAbstractButton *dismissButton(const TaskRow &row, double grey);
    QAbstractButton *actionButton(const TaskRow &row);
    // The refusal sound: a click that can't be done.
    void refuse() const;
    void tagsSettingChanged(const QString &key);
    void relistParentsOf(const QStringList &folders);
    // `window`, when given, is the window the alert is modal to.
    int runAlert(const Alert &alert, QWidget *window = nullptr) const;
    void showProblem(const QString &message) const;
    std::optional<QString> askName(const NamePrompt &prompt) const;
    void addOpenItems(QMenu *menu, const QStringList &folders);
    void addFolderItems(QMenu *menu, const QString &clicked, const QStringList &folders);
    void addWorkItems(QMenu *menu, const QString &clicked, const QStringList &folders);
    void addPlaceItems(QMenu *menu, FolderOutline *list, const QString &clicked);

    Volumes *m_volumes;
    NavigatorModel *m_treeModel;
    QLineEdit *m_search;
    QSplitter *m_split;
    FavoritesOutline *m_favorites;
    NavigatorTree *m_tree;
    QList<SidebarPane *> m_panes; // Projects, Favorites, Navigator, Tasks
    QList<TaskRow> m_tasks;
    QList<TaskRow> m_background;
    RowList *m_projectsList;
    RowList *m_tasksList;
    QList<Project> m_allProjects;
    std::optional<Project> m_focused;
    bool m_didSetSplit = false;
    bool m_placing = false;
    bool m_tagsShown;
};
