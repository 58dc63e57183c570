#pragma once

#include "Korvelo/ContactSheet/Grid/TagDotsView.h"

#include <QStyledItemDelegate>

// Draws a navigator row: the folder's icon and name, and after the name the dots of its
// tags' colours (NavigatorModel::tagColoursRole), 5 pixels after the name; a long name
// is cut short in its middle so the dots end at least 4 pixels inside the row's right edge.
class NavigatorRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit NavigatorRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the dots of `index`, `dots` in size, go in its row.
    QRect dotsRect(const QStyleOptionViewItem &option, const QModelIndex &index, const QSize &dots) const;

private:
    // Paints the dots of every row in turn; never shown itself.
    mutable TagDotsView m_dots;
};
