#include "Korvelo/Navigator/NavigatorTree.h"

#include "Korvelo/Navigator/FolderRoots.h"
#include "Korvelo/Navigator/FolderSortMenu.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/NavigatorRowDelegate.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "Platform/Defaults.h"
#include "Platform/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString sortKey = QStringLiteral("navigatorSort");
const QString newSheetKey = QStringLiteral("doubleClickNewSheet");

bool holds(const QString &folder, const QString &target)
{
    return target == folder || target.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

NavigatorTree::NavigatorTree(NavigatorModel *model, Volumes *volumes, QWidget *parent)
    : QTreeView(parent)
    , m_model(model)
    , m_volumes(volumes)
    , m_watch(volumes)
{
    setModel(model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new NavigatorRowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setAccessibleName(tr("Navigator"));
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        refreshExpanded(index);
        watchOpenFolders();
    });
    connect(this, &QTreeView::collapsed, this, &NavigatorTree::watchOpenFolders);
    if (volumes) {
        connect(volumes, &Volumes::mounted, this, &NavigatorTree::findRoots);
        connect(volumes, &Volumes::unmounted, this, &NavigatorTree::findRoots);
    }
    connect(this, &QTreeView::doubleClicked, this, &NavigatorTree::doubleClickedRow);
}

// The roots that stay keep their nodes, and with them their rows and expansion.
void NavigatorTree::findRoots()
{
    m_model->setRoots(FolderRoots::findRoots(m_model->roots(), FolderRoots::current(*m_volumes)));
}

// A folder listed before may have changed while it was closed; it shows what it had
// until the background listing says otherwise. A folder listed just now for the first
// time gets a second listing, which changes nothing.
void NavigatorTree::refreshExpanded(const QModelIndex &index)
{
    if (SidebarNode *folder = m_model->node(index); folder && folder->isLoaded())
        m_model->relist(index);
}

QModelIndexList NavigatorTree::shownExpandedRows() const
{
    QModelIndexList rows;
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

void NavigatorTree::selectAlone(const QModelIndex &index)
{
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

bool NavigatorTree::openInNavigator(const QString &folder)
{
    const QString target = QDir::cleanPath(folder);
    QModelIndex parent;
    QModelIndex found;
    for (;;) {
        QModelIndex best;
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex at = m_model->index(row, 0, parent);
            const QString path = m_model->node(at)->path();
            if (holds(path, target) && (!best.isValid() || path.size() > m_model->node(best)->path().size()))
                best = at;
        }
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

std::optional<QStringList> NavigatorTree::foldersClicked(const QModelIndex &row) const
{
    QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.size() < 2 || !selected.contains(row.siblingAtColumn(0)))
        return std::nullopt;
    std::sort(selected.begin(), selected.end(), [this](const QModelIndex &a, const QModelIndex &b) {
        return visualRect(a).top() < visualRect(b).top();
    });
    QStringList folders;
    for (const QModelIndex &at : selected)
        folders.append(m_model->node(at)->path());
    return folders;
}

void NavigatorTree::doubleClickedRow(const QModelIndex &row)
{
    SidebarNode *folder = m_model->node(row);
    if (!folder)
        return;
    const auto clicked = foldersClicked(row);
    if (!clicked && askProjectFolder && askProjectFolder(folder->path()))
        return;
    // A folder of folders is for finding one's way, not for looking at.
    if (!clicked && m_model->hasChildren(row) && PhotoScanner::scan(folder->path()).isEmpty()
        && !folder->children(FolderSort::nameUp).isEmpty()) {
        setExpanded(row, !isExpanded(row));
        return;
    }
    const bool newTab = Defaults::standard().boolValue(newSheetKey).value_or(true);
    if (onOpenWith)
        onOpenWith(clicked.value_or(QStringList{folder->path()}), newTab);
}
