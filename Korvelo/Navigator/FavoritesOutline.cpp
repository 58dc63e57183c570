/*
 * Shows the stored favourites as the top rows of a NavigatorModel. Every change goes to the
 * settings first, and refreshFavoriteNodes() then rebuilds the rows from them, reusing the node of
 * each path that stays. The sort is held both in the settings and in the model, and setSort()
 * writes the two together.
 */
#include "Korvelo/Navigator/FavoritesOutline.h"

#include "Korvelo/Navigator/Favorites.h"
#include "Korvelo/Navigator/FolderSortMenu.h"
#include "Korvelo/Navigator/NavigatorModel.h"

#include <QDir>
#include <QPointer>
#include <QSet>

FavoritesOutline::FavoritesOutline(QWidget *parent)
    : FolderOutline(new NavigatorModel({}, Favorites::storedSort()), parent)
{
    // The base class needs the model before this object can be a parent, so ownership is settled
    // only here.
    m_model->setParent(this);
    setAccessibleName(tr("Favorites"));
    refreshFavoriteNodes();
}

QStringList FavoritesOutline::favorites() const
{
    return Favorites::paths();
}

void FavoritesOutline::setFavorites(const QStringList &folders)
{
    Favorites::setPaths(folders);
    refreshFavoriteNodes();
}

void FavoritesOutline::addFavorite(const QString &folder)
{
    Favorites::add(folder);
    refreshFavoriteNodes();
}

void FavoritesOutline::removeFavorite(const QString &folder)
{
    Favorites::remove(folder);
    refreshFavoriteNodes();
}

bool FavoritesOutline::isFavorite(const QString &folder) const
{
    // The rows shown are asked, not the settings, so the answer is as of the last rebuild.
    const QString path = QDir::cleanPath(folder);
    for (const SidebarNode::Ptr &favorite : m_model->roots())
        if (favorite->path() == path)
            return true;
    return false;
}

// A favourite that stays keeps its node, and with it its row, listing and expansion.
void FavoritesOutline::refreshFavoriteNodes()
{
    QHash<QString, SidebarNode::Ptr> kept;
    for (const SidebarNode::Ptr &node : m_model->roots())
        kept.insert(node->path(), node);
    QList<SidebarNode::Ptr> nodes;
    QSet<QString> shown;
    for (const QString &folder : Favorites::sorted(Favorites::paths(), m_model->sort())) {
        // One row per folder, however often it was written ("/a" and "/a/"): a node
        // has one row.
        const QString path = QDir::cleanPath(folder);
        if (shown.contains(path))
            continue;
        shown.insert(path);
        // value() gives a null pointer for a path that had no row, and only then is a node made.
        const SidebarNode::Ptr node = kept.value(path);
        nodes.append(node ? node : std::make_shared<SidebarNode>(folder, false));
    }
    m_model->setRoots(nodes);
}

void FavoritesOutline::sortFavorites(QAbstractButton *button)
{
    // The pick may come after the outline is gone; the QPointer is null by then and the pick is
    // dropped.
    QPointer<FavoritesOutline> self(this);
    FolderSortMenu::popUp(button, m_model->sort(), [self](FolderSort sort) {
        if (self)
            self->setSort(sort);
    });
}

void FavoritesOutline::setSort(FolderSort sort)
{
    Favorites::setStoredSort(sort);
    // The model must have the new sort before the rebuild, which orders the favourites by
    // m_model->sort().
    m_model->setSort(sort);
    refreshFavoriteNodes();
}
