#pragma once

#include "KorveloCore/Metadata/EditingAids/KeywordNode.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QUuid>

// The keyword tree as an outline: one row per node, a keyword as its name, a category as
// "[name]" and a synonym as "{name}" in the secondary colour. Rows are found by node id,
// which survives every change that keeps the node, so an outline can keep its selection
// and open rows across a new tree.
//
// Main thread only.
class KeywordTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int IdRole = Qt::UserRole + 1; // the node's QUuid

    explicit KeywordTreeModel(QObject *parent = nullptr);

    // Shows `tree` in place of what was shown (one reset).
    void setTree(const QList<KeywordNode> &tree);

    // The row of the node with `id`; invalid when the tree has none.
    QModelIndex indexOf(const QUuid &id) const;
    QUuid idAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Entry
    {
        const KeywordNode *node;
        qsizetype parent; // entry number, -1 for a root
        int row;
    };
    void addEntries(const QList<KeywordNode> &nodes, qsizetype parent);
    const QList<KeywordNode> &childrenOf(const QModelIndex &parent) const;

    QList<KeywordNode> m_tree;
    QList<Entry> m_entries;
    QHash<QUuid, qsizetype> m_byId;
};
