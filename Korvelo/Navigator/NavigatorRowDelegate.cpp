#include "Korvelo/Navigator/NavigatorRowDelegate.h"

#include "Korvelo/Navigator/NavigatorModel.h"

#include <QPainter>

namespace {

const int gap = 5;
const int trailingInset = 4;

} // namespace

NavigatorRowDelegate::NavigatorRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void NavigatorRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QList<int> colours = index.data(NavigatorModel::tagColoursRole).value<QList<int>>();
    if (colours.isEmpty())
        return QStyledItemDelegate::paint(painter, option, index);
    m_dots.setColours(colours);
    const QSize dots = m_dots.sizeHint();
    m_dots.resize(dots);
    // The name gives way to the dots, which always show whole.
    QStyleOptionViewItem named = option;
    named.rect.setRight(option.rect.right() - dots.width() - gap - trailingInset);
    QStyledItemDelegate::paint(painter, named, index);
    const QPoint at(option.rect.right() - trailingInset - dots.width() + 1,
                    option.rect.center().y() - dots.height() / 2);
    m_dots.render(painter, at, QRegion(), QWidget::RenderFlags());
}
