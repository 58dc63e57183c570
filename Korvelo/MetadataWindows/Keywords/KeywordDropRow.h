#pragma once

#include <QPersistentModelIndex>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QAbstractItemView;
class QMimeData;

// Makes every row of a keyword list or outline a target for photos dragged from the
// contact sheet: a drag that carries file URLs (text/uri-list, as the grid's drags do)
// highlights the row under the pointer, and a drop hands that row and the dropped files'
// paths to `accept` once. Rows draw as the view's usual items.
//
// Main thread only; owned by the view it is installed on.
class KeywordDropRow : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using Accept = std::function<void(const QModelIndex &row, const QStringList &paths)>;

    // Becomes `view`'s item delegate and takes the drags over its rows.
    KeywordDropRow(QAbstractItemView *view, Accept accept);

    // The row a drag hovers over; invalid when none.
    QModelIndex over() const { return m_over; }

    // The paths of the local files among the dragged URLs, in the drag's order (a URL of
    // anything else counts as a failed load and adds nothing); none when the drag carries
    // no URL at all, which the rows refuse.
    static std::optional<QStringList> paths(const QMimeData *mime);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hover(const QModelIndex &row);

    QAbstractItemView *m_view;
    Accept m_accept;
    QPersistentModelIndex m_over;
};
