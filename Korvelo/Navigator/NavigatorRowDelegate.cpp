/*
 * Draws a row in two passes: the style paints the icon and name in a narrowed rectangle, then one
 * shared dots widget is rendered into the space left after the name. Rows without colours take the
 * plain path. dotsRect settles where the name ends, and paint derives the name's rectangle from
 * it, so the two must use the same gap and margin.
 */
#include "Korvelo/Navigator/NavigatorRowDelegate.h"

#include "Korvelo/Navigator/NavigatorModel.h"

#include <QApplication>
#include <QPainter>

namespace {

const int gap = 5;
const int trailingInset = 4;

const QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// The style draws a name this far inside its rectangle on either side.
int textMargin(const QStyleOptionViewItem &option)
{
    return styleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

} // namespace

NavigatorRowDelegate::NavigatorRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect NavigatorRowDelegate::dotsRect(const QStyleOptionViewItem &option, const QModelIndex &index,
                                     const QSize &dots) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QRect text = styleOf(option)->subElementRect(QStyle::SE_ItemViewItemText, &item, option.widget);
    const int nameStart = text.left() + textMargin(option);
    // right() is the last pixel inside, hence the 1. In a row from 0 to 199 with 20 wide dots and
    // the name starting at 30, room is 141: a 100 wide name puts the dots at 135, a 300 wide one
    // at 176, ending 4 pixels before the edge.
    const int room = option.rect.right() + 1 - trailingInset - dots.width() - gap - nameStart;
    // A very narrow row makes room negative, and clamp needs an upper bound no lower than 0.
    const int name = std::clamp(item.fontMetrics.horizontalAdvance(item.text), 0, std::max(room, 0));
    return QRect(QPoint(nameStart + name + gap, option.rect.center().y() - dots.height() / 2), dots);
}

void NavigatorRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QList<int> colours = index.data(NavigatorModel::tagColoursRole).value<QList<int>>();
    if (colours.isEmpty())
        return QStyledItemDelegate::paint(painter, option, index);
    // The widget still holds the previous row's colours, so they are set before its size is asked.
    m_dots.setColours(colours);
    const QSize dots = m_dots.sizeHint();
    m_dots.resize(dots);
    const QRect at = dotsRect(option, index, dots);
    // The name gives way to the dots, which always show whole, just after it.
    QStyleOptionViewItem named = option;
    // The style takes its margin off again, so it is added here to keep the name from being cut
    // too early.
    named.rect.setRight(at.left() - gap + textMargin(option));
    QStyledItemDelegate::paint(painter, named, index);
    // Empty flags leave out the widget's window background, which would otherwise cover the row's
    // highlight.
    m_dots.render(painter, at.topLeft(), QRegion(), QWidget::RenderFlags());
}
