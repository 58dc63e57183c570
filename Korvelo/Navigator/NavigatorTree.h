#pragma once

#include "Korvelo/Navigator/FolderOutline.h"
#include "Korvelo/Navigator/FolderSort.h"
#include "Korvelo/Navigator/FolderWatch.h"

#include <optional>

class QAbstractButton;
class Volumes;

// The navigator's folder tree: the roots (drives and home places) and their folders, kept
// current: every expanded, shown folder is watched, so subfolders made, removed or
// renamed by any program appear without the user's doing.
//
// Main thread only.
class NavigatorTree : public FolderOutline
{
    Q_OBJECT

public:
    // `volumes`, when given, keeps the roots in step with the drives plugged in and lets
    // the watches go with a drive that is unplugged.
    explicit NavigatorTree(NavigatorModel *model, Volumes *volumes = nullptr, QWidget *parent = nullptr);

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

private:
    void findRoots();
    void watchOpenFolders();
    void folderChanged(const QStringList &folders);
    QModelIndexList shownExpandedRows() const;
    Volumes *m_volumes;
    FolderWatch m_watch;
};
