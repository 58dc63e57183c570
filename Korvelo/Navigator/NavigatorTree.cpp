/*
 * Keeps a folder outline in step with the drives and the disk, and opens and selects the folders
 * it is asked for. Mount and unmount signals recompute the roots. An expansion or collapse hands
 * the shown, expanded folders to the watch, and a change reported by the watch has the matching
 * rows listed again. The calls that select a folder clean its path first, because nodes are
 * matched by comparing path strings. Callbacks given to the watch and the sort menu hold a
 * QPointer, so they do nothing once the tree is gone.
 */
#include "Korvelo/Navigator/NavigatorTree.h"

#include "Korvelo/Navigator/FolderRoots.h"
#include "Korvelo/Navigator/FolderSortMenu.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "KorveloCore/Ingest/Cards/CardArrivals.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString sortKey = QStringLiteral("navigatorSort");

bool holds(const QString &folder, const QString &target)
{
    // The added slash keeps siblings apart: "/a/b" holds "/a/b/c" but not "/a/bc". A folder such
    // as "/" already ends in one and is used as it is, since "//" would match nothing below it.
    return target == folder || target.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

NavigatorTree::NavigatorTree(NavigatorModel *model, Volumes *volumes, QWidget *parent)
    : FolderOutline(model, parent)
    , m_volumes(volumes)
    , m_watch(volumes)
{
    setAccessibleName(tr("Navigator"));
    connect(this, &QTreeView::expanded, this, &NavigatorTree::watchOpenFolders);
    connect(this, &QTreeView::collapsed, this, &NavigatorTree::watchOpenFolders);
    if (volumes) {
        connect(volumes, &Volumes::mounted, this, &NavigatorTree::findRoots);
        connect(volumes, &Volumes::unmounted, this, &NavigatorTree::findRoots);
        // A card is shown wherever it is mounted, once its card folder is there.
        connect(new CardArrivals(volumes, this), &CardArrivals::cardMounted, this, &NavigatorTree::findRoots);
    }
}

// The roots that stay keep their nodes, and with them their rows and expansion.
void NavigatorTree::findRoots()
{
    // Dereferences m_volumes, so it may run only when volumes were given; the constructor makes
    // the connections that lead here under that condition.
    m_model->setRoots(FolderRoots::findRoots(m_model->roots(), FolderRoots::current(*m_volumes)));
}

QModelIndexList NavigatorTree::shownExpandedRows() const
{
    QModelIndexList rows;
    // indexBelow steps through the rows as laid out, so a folder that is expanded under a
    // collapsed one is passed over and goes unwatched.
    for (QModelIndex row = m_model->index(0, 0); row.isValid(); row = indexBelow(row))
        if (isExpanded(row))
            rows.append(row);
    return rows;
}

void NavigatorTree::watchOpenFolders()
{
    QStringList folders;
    for (const QModelIndex &row : shownExpandedRows())
        folders.append(m_model->node(row)->path());
    QPointer<NavigatorTree> self(this);
    m_watch.watch(folders, [self](const QStringList &changed) {
        if (self)
            self->folderChanged(changed);
    });
}

void NavigatorTree::folderChanged(const QStringList &folders)
{
    QStringList changed;
    for (const QString &folder : folders)
        changed.append(QDir::cleanPath(folder));
    for (const QModelIndex &row : shownExpandedRows())
        if (changed.contains(m_model->node(row)->path()))
            m_model->relist(row);
}

bool NavigatorTree::openInNavigator(const QString &folder)
{
    const QString target = QDir::cleanPath(folder);
    QModelIndex parent;
    QModelIndex found;
    // Goes down one level a round, taking the longest path that holds the target. With roots "/"
    // and "/home/u" and the target "/home/u/x", both hold it and "/home/u" wins.
    for (;;) {
        QModelIndex best;
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex at = m_model->index(row, 0, parent);
            const QString path = m_model->node(at)->path();
            if (holds(path, target) && (!best.isValid() || path.size() > m_model->node(best)->path().size()))
                best = at;
        }
        // Levels expanded in earlier rounds stay expanded when the search fails here.
        if (!best.isValid())
            return false;
        expand(best);
        if (m_model->node(best)->path() == target) {
            found = best;
            break;
        }
        parent = best;
    }
    selectAlone(found);
    return true;
}

void NavigatorTree::highlightFolder(const QString &folder)
{
    // Returning early also leaves the row's expansion alone; openInNavigator would expand a folder
    // that had been collapsed.
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.size() == 1 && m_model->node(selected.first())->path() == QDir::cleanPath(folder))
        return;
    openInNavigator(folder);
}

void NavigatorTree::showFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    const QModelIndex parent = m_model->indexOf(QFileInfo(path).path());
    if (!parent.isValid())
        return;
    // The parent's listing is dropped before its rows are read, so that a folder just made or
    // renamed can be found among them. If it still has no row, the selection stays as it was.
    m_model->forget(parent);
    expand(parent);
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const QModelIndex at = m_model->index(row, 0, parent);
        if (m_model->node(at)->path() == path)
            return selectAlone(at);
    }
}

std::optional<QStringList> NavigatorTree::shownSubfolders(const QString &folder) const
{
    const QModelIndex at = m_model->indexOf(folder);
    if (!at.isValid() || !isExpanded(at))
        return std::nullopt;
    // A folder under a collapsed folder keeps its expansion but has no row.
    for (QModelIndex above = at.parent(); above.isValid(); above = above.parent())
        if (!isExpanded(above))
            return std::nullopt;
    // An expanded folder without subfolders gives an empty list, which is distinct from nullopt.
    QStringList names;
    for (int row = 0; row < m_model->rowCount(at); ++row)
        names.append(m_model->node(m_model->index(row, 0, at))->name());
    return names;
}

void NavigatorTree::collapseForTest(const QString &folder)
{
    collapse(m_model->indexOf(folder));
}

FolderSort NavigatorTree::storedSort()
{
    return FolderSorts::fromString(Defaults::standard().stringValue(sortKey).value_or(QString()));
}

void NavigatorTree::sortNavigator(QAbstractButton *button)
{
    QPointer<NavigatorTree> self(this);
    FolderSortMenu::popUp(button, m_model->sort(), [self](FolderSort sort) {
        if (self)
            self->setSort(sort);
    });
}

void NavigatorTree::setSort(FolderSort sort)
{
    Defaults::standard().setValue(sortKey, FolderSorts::toString(sort));
    m_model->setSort(sort);
}
