/*
 * Draws the strip's rows by handing StripCell the item, the current flag and the picture, all read
 * from the strip itself; the model index supplies only the row number.
 */
#include "Korvelo/PreviewWindow/StripDelegate.h"

#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/StripCell.h"

#include <QListView>
#include <QPainter>

StripDelegate::StripDelegate(PreviewStrip *strip)
    : QStyledItemDelegate(strip)
    , m_strip(strip)
{
}

void StripDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    // A row outside the strip's items, such as -1 from an invalid index, is left unpainted.
    if (row < 0 || row >= m_strip->items().size())
        return;
    const PreviewStripItem &item = m_strip->items().at(row);
    const QRect tile(option.rect.left(), option.rect.top(), option.rect.width(), m_strip->rowHeight());
    StripCell::paint(*painter, tile, item, row == m_strip->current(), m_strip->pictureFor(item.url));
}

QSize StripDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(m_strip->list()->viewport()->width(), m_strip->rowHeight() + gap);
}
