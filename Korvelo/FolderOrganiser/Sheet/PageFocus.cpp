#include "Korvelo/FolderOrganiser/Sheet/PageFocus.h"

#include <QApplication>
#include <QPushButton>

namespace PageFocus {

bool holds(const QWidget *page)
{
    const QWidget *focused = QApplication::focusWidget();
    return page && focused && (page == focused || page->isAncestorOf(focused));
}

void keep(QWidget *page)
{
    for (QPushButton *button : page->findChildren<QPushButton *>())
        if (button->isDefault() && button->isVisibleTo(page))
            return button->setFocus(Qt::OtherFocusReason);
    page->setFocus(Qt::OtherFocusReason);
}

} // namespace PageFocus
