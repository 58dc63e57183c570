#pragma once

#include <QStyledItemDelegate>

class PreviewStrip;

// Paints the strip's rows as StripCell tiles, each row its tile's height plus the 4-point
// gap below it.
//
// Thread: main thread only.
class StripDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit StripDelegate(PreviewStrip *strip);

    static constexpr int gap = 4;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Tells the view that every row's size changed.
    void rowsResized() { emit sizeHintChanged({}); }

private:
    PreviewStrip *m_strip;
};
