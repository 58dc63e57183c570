#pragma once

#include "Korvelo/Navigator/SidebarNode.h"

#include <QAbstractItemModel>
#include <QHash>

#include <functional>

// The folder tree as an item model: the roots at the top level, each folder's subfolders
// beneath it in the tree's sort. A folder not listed yet claims children without being
// listed; the view lists it (on the main thread) when it first asks for its rows.
//
// Every change of rows (a new sort, a re-listing, new roots) keeps the rows of the
// folders that stay, so the view's expansion and selection follow them.
//
// Main thread only; relist() does its listing on the thread pool.
class NavigatorModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The colour numbers of a row's tags to draw now (a list of int); asking starts the
    // read, and the row changes when colours arrive.
    static constexpr int tagColoursRole = Qt::UserRole + 1;

    explicit NavigatorModel(QList<SidebarNode::Ptr> roots, FolderSort sort = FolderSort::nameUp,
                            QObject *parent = nullptr);

    const QList<SidebarNode::Ptr> &roots() const { return m_roots; }
    // Replaces the roots (made with FolderRoots::findRoots keeping the current ones).
    void setRoots(QList<SidebarNode::Ptr> roots);

    FolderSort sort() const { return m_sort; }
    void setSort(FolderSort sort);

    SidebarNode *node(const QModelIndex &index) const;
    // The row of the first shown node whose path is `path`, searching only folders
    // already listed; invalid when there is none.
    QModelIndex indexOf(const QString &path) const;
    QModelIndex indexOf(const SidebarNode *node) const;

    // Lists `index`'s folder again off the main thread and applies the result, unless
    // the model or the node is gone by then; an unreadable folder counts as empty.
    // `done` (may be empty) is called on the main thread with whether the rows changed.
    void relist(const QModelIndex &index, std::function<void(bool changed)> done = {});
    // Applies a listing made elsewhere; true when the rows changed.
    bool apply(SidebarNode *node, const QStringList &paths);
    // Drops `index`'s listing so the next look lists it afresh.
    void forget(const QModelIndex &index);

    // Drops every folder's tag colours so they are read again (the tags were switched on
    // or off).
    void forgetFinderTags();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const QList<SidebarNode::Ptr> &rowsOf(SidebarNode *parent) const;
    QModelIndex indexOf(const SidebarNode *node, bool listing) const;
    QList<int> tags(SidebarNode *folder) const;
    // The first listed row for which `found` is true, visiting every listed row until then.
    QModelIndex findListed(const std::function<bool(const QModelIndex &)> &found) const;
    // Runs `change` between the layout signals, moving every persistent index to its
    // node's new row (or dropping it when its node is no longer shown).
    void changeLayout(const std::function<void()> &change);

    QList<SidebarNode::Ptr> m_roots;
    FolderSort m_sort;
    // The newest re-listing asked of each folder: an older one finishing after it would
    // put back what the folder held before.
    QHash<QString, quint64> m_newestListing;
};
