/*
 * Keeps its own copy of the strip's items and tells attached views of each change, by a reset for
 * a whole list and by dataChanged for one row.
 */
#include "Korvelo/PreviewWindow/StripModel.h"

#include "Korvelo/PreviewWindow/StripCell.h"

void StripModel::setItems(const QList<PreviewStripItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

void StripModel::replace(int row, const PreviewStripItem &item)
{
    if (!isRow(row))
        return;
    m_items[row] = item;
    emit dataChanged(index(row), index(row));
}

int StripModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent reports 0 rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant StripModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isRow(index.row()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return StripCell::nameLine(m_items.at(index.row()));
    return {};
}
