/*
 * Ties the navigator's widest width to the window's, setting the limit on each resize before the
 * splitter shares out the space.
 */
#include "Korvelo/Navigator/SidebarSplitView.h"

SidebarSplitView::SidebarSplitView(QWidget *navigator, QWidget *sheet, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setAccessibleName(tr("Navigator and sheet"));
    setHandleWidth(1);
    setChildrenCollapsible(false);
    addWidget(navigator);
    addWidget(sheet);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    navigator->setMinimumWidth(narrowest);
    navigator->setMaximumWidth(widest);
    setSizes({startWidth, std::max(width() - startWidth - handleWidth(), 0)});
}

int SidebarSplitView::navigatorMaximum() const
{
    // A width of 1000 gives 300, 1400 gives the cap of 520, and at 800 the floor of 180 wins.
    return std::max(narrowest, std::min(width() - sheetRoom, widest));
}

void SidebarSplitView::resizeEvent(QResizeEvent *event)
{
    widget(0)->setMaximumWidth(navigatorMaximum());
    QSplitter::resizeEvent(event);
}
