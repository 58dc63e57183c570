/*
 * Presents a tree of keyword nodes to Qt's item views. setTree() flattens the tree into m_entries,
 * and each model index carries its entry's number as internal id, from which the node, its parent
 * and its row are read. m_byId leads from a node id back to the entry number, so ids must be
 * unique within the tree.
 */
#include "Korvelo/MetadataWindows/Keywords/KeywordTreeModel.h"

#include <QGuiApplication>
#include <QPalette>

KeywordTreeModel::KeywordTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void KeywordTreeModel::setTree(const QList<KeywordNode> &tree)
{
    // Entry numbers are assigned anew here, so an index obtained before the reset must not be used
    // after it.
    beginResetModel();
    m_tree = tree;
    m_entries.clear();
    m_byId.clear();
    addEntries(m_tree, -1);
    endResetModel();
}

// The entries point into m_tree, which no one changes between two resets.
void KeywordTreeModel::addEntries(const QList<KeywordNode> &nodes, qsizetype parent)
{
    for (int row = 0; row < nodes.size(); ++row) {
        const qsizetype entry = m_entries.size();
        // A node is entered before its children, who need its number. A with children B and C,
        // followed by D, gives A 0, B 1, C 2 and D 3; B and C have parent 0, A and D have -1. The
        // pointer stays good because `nodes` is const and reading it does not detach the list.
        m_entries.append({&nodes[row], parent, row});
        m_byId.insert(nodes[row].id, entry);
        addEntries(nodes[row].children, entry);
    }
}

QModelIndex KeywordTreeModel::indexOf(const QUuid &id) const
{
    const auto found = m_byId.constFind(id);
    if (found == m_byId.cend())
        return {};
    return createIndex(m_entries[*found].row, 0, quintptr(*found));
}

QUuid KeywordTreeModel::idAt(const QModelIndex &index) const
{
    return index.isValid() ? m_entries[qsizetype(index.internalId())].node->id : QUuid();
}

const QList<KeywordNode> &KeywordTreeModel::childrenOf(const QModelIndex &parent) const
{
    return parent.isValid() ? m_entries[qsizetype(parent.internalId())].node->children : m_tree;
}

QModelIndex KeywordTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const QList<KeywordNode> &children = childrenOf(parent);
    if (column != 0 || row < 0 || row >= children.size())
        return {};
    // The internal id is the child's own entry number, not its parent's.
    return createIndex(row, 0, quintptr(m_byId.value(children[row].id)));
}

QModelIndex KeywordTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const qsizetype parent = m_entries[qsizetype(child.internalId())].parent;
    if (parent < 0)
        return {};
    // Row and internal id must match what index() gives for the same node, or Qt would take the
    // two for different rows. For C above this is row 0 with id 0, which is A.
    return createIndex(m_entries[parent].row, 0, quintptr(parent));
}

int KeywordTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(childrenOf(parent).size());
}

int KeywordTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant KeywordTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const KeywordNode &node = *m_entries[qsizetype(index.internalId())].node;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (node.kind) {
        case KeywordNode::Kind::Category:
            return QStringLiteral("[%1]").arg(node.name);
        case KeywordNode::Kind::Synonym:
            return QStringLiteral("{%1}").arg(node.name);
        case KeywordNode::Kind::Keyword:
            return node.name;
        }
        return {};
    case Qt::ForegroundRole:
        // An empty value leaves the view's normal text colour in place.
        if (node.kind == KeywordNode::Kind::Keyword)
            return {};
        return QGuiApplication::palette().brush(QPalette::PlaceholderText);
    case IdRole:
        return node.id;
    default:
        return {};
    }
}
