#include "Korvelo/Common/Windows/SheetKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace SheetKeys {

bool answer(QKeyEvent *event, QAbstractButton *cancel, QAbstractButton *action)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        cancel->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        action->click();
        return true;
    default:
        return false;
    }
}

} // namespace SheetKeys
