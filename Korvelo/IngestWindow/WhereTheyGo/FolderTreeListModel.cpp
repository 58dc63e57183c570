/*
 * Presents a folder tree as a flat list whose texts are worked out from the row on each request.
 * setTree() is the only way rows change: it resets the model when the folders differ and otherwise
 * announces the span of changed rows. Ticks travel the other way: setData() passes path and wish
 * to the callback and leaves the tree untouched until setTree() is called again.
 */
#include "Korvelo/IngestWindow/WhereTheyGo/FolderTreeListModel.h"

#include "Korvelo/Common/Text/GroupedNumber.h"

#include <utility>

namespace {

using State = FolderTree::Row::State;

// Only a count of exactly 1 stays singular, so zero gives "0 photos".
QString plural(const QString &counted, qint64 count)
{
    return count == 1 ? counted : counted + QLatin1Char('s');
}

// The rows the copy writes to; only these get a tick box and a photo count.
bool planned(const FolderTree::Row &row)
{
    return row.state == State::created || row.state == State::addingTo;
}

} // namespace

FolderTreeListModel::FolderTreeListModel(QObject *parent) : QAbstractListModel(parent) {}

void FolderTreeListModel::setTree(const FolderTree &tree, OnTick onTick)
{
    // Must be compared before the callback is replaced. Gaining or losing it adds or removes boxes
    // on rows whose own data is equal, so every row then counts as changed.
    const bool ticksChanged = bool(onTick) != bool(m_onTick);
    m_onTick = std::move(onTick);
    if (!sameFolders(tree)) {
        // A reset makes views drop their current item and other state tied to the rows, which is
        // why it is kept for a real change of folders.
        beginResetModel();
        m_tree = tree;
        endResetModel();
        return;
    }
    // The new rows are in place before the signal goes out, since views read data() in response;
    // the old ones are kept for comparing.
    const QList<FolderTree::Row> old = std::exchange(m_tree.rows, tree.rows);
    m_tree.rootName = tree.rootName;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < old.size(); ++i) {
        if (ticksChanged || !(old[i] == m_tree.rows[i])) {
            // One span covers all changes: if rows 3 and 40 differ, 3 to 40 are announced,
            // including the equal ones between.
            first = first < 0 ? i : first;
            last = i;
        }
    }
    // When nothing differs, or the tree is empty, `first` is still -1 and no signal is sent.
    if (first >= 0)
        emit dataChanged(index(int(first)), index(int(last)));
}

// Compares position by position, so the same folders in another order count as different.
bool FolderTreeListModel::sameFolders(const FolderTree &tree) const
{
    if (tree.rows.size() != m_tree.rows.size())
        return false;
    for (qsizetype i = 0; i < tree.rows.size(); ++i)
        if (tree.rows[i].path != m_tree.rows[i].path)
            return false;
    return true;
}

bool FolderTreeListModel::hasBox(const FolderTree::Row &row) const
{
    return m_onTick && planned(row);
}

// A folder left out only through a folder above it comes back with that folder's box.
bool FolderTreeListModel::boxEnabled(const FolderTree::Row &row)
{
    return !row.leftOut || row.ownBox;
}

QString FolderTreeListModel::guides(const FolderTree::Row &row)
{
    QString text;
    // Each level above takes three characters, with a line where that level continues and blanks
    // where it has ended, so columns align in a monospaced font.
    for (bool continues : row.guides)
        text += continues ? QStringLiteral("│  ") : QStringLiteral("   ");
    return text + (row.lastSibling ? QStringLiteral("└─") : QStringLiteral("├─"));
}

// A summary row's count stays in plain digits: it stands for folders, not photos.
QString FolderTreeListModel::nameText(const FolderTree::Row &row)
{
    if (row.state == State::more)
        return QString::number(row.hidden) + plural(QStringLiteral(" more folder"), row.hidden);
    return row.name;
}

QString FolderTreeListModel::badge(const FolderTree::Row &row)
{
    // A folder left out gets nothing copied, so it is neither "new" nor "adding to".
    if (row.leftOut)
        return {};
    switch (row.state) {
    case State::created:
        return QStringLiteral("new");
    case State::addingTo:
        return QStringLiteral("adding to");
    case State::more:
    case State::existing:
        break;
    }
    return {};
}

QString FolderTreeListModel::caption(const FolderTree::Row &row)
{
    if (!planned(row))
        return {};
    const QString count = GroupedNumber::text(row.photos);
    if (row.leftOut)
        return count + QStringLiteral(" left on the card");
    return count + plural(QStringLiteral(" photo"), row.photos);
}

QString FolderTreeListModel::help(const FolderTree::Row &row)
{
    return row.leftOut ? QStringLiteral("Copy this folder's photos") : QStringLiteral("Leave this folder's photos on the card");
}

int FolderTreeListModel::rowCount(const QModelIndex &parent) const
{
    // In a flat list only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_tree.rows.size());
}

QVariant FolderTreeListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tree.rows.size())
        return {};
    const FolderTree::Row &shown = m_tree.rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return nameText(shown);
    case BadgeRole:
        return badge(shown);
    case CaptionRole:
        return caption(shown);
    case GuidesRole:
        return guides(shown);
    case Qt::ToolTipRole:
        return hasBox(shown) ? QVariant(help(shown)) : QVariant();
    case Qt::CheckStateRole:
        // An invalid value, unlike Qt::Unchecked, tells views that the item has no check box at
        // all.
        if (!hasBox(shown))
            return {};
        return shown.leftOut ? Qt::Unchecked : Qt::Checked;
    case Qt::AccessibleTextRole: {
        QStringList parts{nameText(shown)};
        // Empty parts are skipped to avoid stray commas: "Raw, new, 12 photos", or "Raw, 12 left
        // on the card" once left out.
        for (const QString &part : {badge(shown), caption(shown)})
            if (!part.isEmpty())
                parts.append(part);
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_tree.rows.size())
        return Qt::NoItemFlags;
    const FolderTree::Row &shown = m_tree.rows.at(index.row());
    // Items are enabled but not selectable, since Qt::ItemIsSelectable is left off.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (hasBox(shown) && boxEnabled(shown))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool FolderTreeListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() returns no flags for an index out of range, so this test also guards the row access
    // below.
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    // Copied first: the callback may hand a new tree in before it returns.
    const QString path = m_tree.rows.at(index.row()).path;
    // A setTree() call from within the callback replaces m_onTick, which would destroy the
    // function while it is still running. The local copy keeps it alive.
    const OnTick tick = m_onTick;
    tick(path, value.toInt() == Qt::Checked);
    // True means the wish was handed on, not that the row has changed, so no dataChanged is
    // emitted here.
    return true;
}
