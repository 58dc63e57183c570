/*
 * Builds a menu that belongs to its button and deletes itself once closed, so each pop-up is a new
 * menu whose check mark comes from `current`.
 */
#include "Korvelo/Navigator/FolderSortMenu.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>

namespace FolderSortMenu {

QMenu *make(QAbstractButton *button, FolderSort current, Choose choose)
{
    auto *menu = new QMenu(button);
    menu->setAccessibleName(QObject::tr("Sort"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // `choose` may run code that deletes the button, so the pointer is guarded and tested after
    // that call.
    QPointer<QAbstractButton> shown(button);
    for (FolderSort sort : FolderSorts::all()) {
        QAction *item = menu->addAction(FolderSorts::menuTitle(sort));
        item->setCheckable(true);
        item->setChecked(sort == current);
        QObject::connect(item, &QAction::triggered, menu, [shown, sort, choose] {
            choose(sort);
            if (shown)
                shown->setText(FolderSorts::buttonTitle(sort));
        });
    }
    return menu;
}

void popUp(QAbstractButton *button, FolderSort current, Choose choose)
{
    // popup() returns at once and `choose` runs later, from the event loop. A button 24 high gets
    // its menu at y 26.
    make(button, current, std::move(choose))->popup(button->mapToGlobal(QPoint(0, button->height() + 2)));
}

} // namespace FolderSortMenu
