#pragma once

#include "Korvelo/Navigator/FolderSort.h"
#include "Korvelo/Navigator/FolderWatch.h"

#include <QTreeView>

#include <functional>
#include <optional>

class NavigatorModel;
class QAbstractButton;
class Volumes;

// The navigator's folder tree: shows a NavigatorModel and keeps what it shows current. A
// folder that was listed before is listed again in the background whenever it is
// expanded, and every expanded, shown folder is watched, so subfolders made, removed or
// renamed by any program appear without the user's doing.
//
// Main thread only.
class NavigatorTree : public QTreeView
{
    Q_OBJECT

public:
    // `volumes`, when given, keeps the roots in step with the drives plugged in and lets
    // the watches go with a drive that is unplugged.
    explicit NavigatorTree(NavigatorModel *model, Volumes *volumes = nullptr, QWidget *parent = nullptr);

    NavigatorModel *navigatorModel() const { return m_model; }

    // Expands the tree down to `folder`, expands the folder too and selects it alone;
    // false, selecting nothing, when no root holds it.
    bool openInNavigator(const QString &folder);
    // Selects `folder` unless it already is the only selected row.
    void highlightFolder(const QString &folder);
    // Lists `folder`'s parent afresh and selects `folder` (after it was made or renamed).
    void showFolder(const QString &folder);
    // The names shown under `folder`, in order; nullopt when it has no expanded row.
    std::optional<QStringList> shownSubfolders(const QString &folder) const;
    void collapseForTest(const QString &folder);

    // The subfolders' order kept in the settings ("navigatorSort"); nameUp when unset or
    // not a sort.
    static FolderSort storedSort();
    // Button action of the pane's sort button: pops up the sort menu; a pick reorders
    // every shown folder and is kept in the settings.
    void sortNavigator(QAbstractButton *button);
    void setSort(FolderSort sort);

    // The folders being watched, for tests.
    QStringList watchedFolders() const { return m_watch.folders(); }

    // The folders a click on `row` concerns when it lands inside a multiple selection:
    // every selected folder, in row order; nullopt otherwise.
    std::optional<QStringList> foldersClicked(const QModelIndex &row) const;
    // What a double-click on `row` does: a folder holding only subfolders opens or closes;
    // any other opens as a sheet, in a new tab unless "doubleClickNewSheet" is false.
    void doubleClickedRow(const QModelIndex &row);

    // For the main window to wire. Opens `folders` as one sheet, without subfolders.
    std::function<void(const QStringList &folders, bool newTab)> onOpenWith;
    // Asked first with a single double-clicked folder; true when it was a project's folder
    // and the question how to open it took over.
    std::function<bool(const QString &folder)> askProjectFolder;

private:
    void findRoots();
    void refreshExpanded(const QModelIndex &index);
    void watchOpenFolders();
    void folderChanged(const QStringList &folders);
    QModelIndexList shownExpandedRows() const;
    void selectAlone(const QModelIndex &index);

    NavigatorModel *m_model;
    Volumes *m_volumes;
    FolderWatch m_watch;
};
