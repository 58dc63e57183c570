#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class FolderTreeListModel;

// Paints one row of the where-they-go list: the tree's guides in a monospaced font, the
// tick box, the folder symbol, the name (cut at its start when too long, so the end that
// tells folders apart stays), the "new" or "adding to" badge and the photo count at the
// right. A click on the box ticks or unticks the folder through the list's model.
//
// Thread: main thread only.
class FolderRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The view's font sets the body text; `rows` is the list's model.
    FolderRowDelegate(const FolderTreeListModel &rows, const QFont &body, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the row's tick box lies within `row`; empty when it has none.
    QRect boxRect(const QRect &row, const QModelIndex &index) const;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    int guidesWidth(const QModelIndex &index) const;
    void paintBox(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintBadge(QPainter &painter, const QRect &line, int left, const QString &text, bool isNew,
                    const QPalette &palette) const;

    const FolderTreeListModel &m_rows;
    QFont m_body;
    QFont m_mono;
    QFont m_caption;
    QFont m_badge;
    int m_rowHeight = 0;
};
