#pragma once

#include "Korvelo/PreviewWindow/PreviewStripItem.h"

#include <QAbstractListModel>
#include <QList>

// The preview strip's rows for its list view; screen readers hear each row's name line.
//
// Thread: main thread only.
class StripModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    const QList<PreviewStripItem> &items() const { return m_items; }
    void setItems(const QList<PreviewStripItem> &items);
    // Ignores a row outside the list.
    void replace(int row, const PreviewStripItem &item);
    bool isRow(int row) const { return row >= 0 && row < m_items.size(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<PreviewStripItem> m_items;
};
