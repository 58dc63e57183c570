#include "Korvelo/Common/Windows/DialogOwner.h"

#include <QApplication>
#include <QMainWindow>

namespace DialogOwner {

QWidget *window()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return mainWindow();
}

QWidget *mainWindow()
{
    QWidget *hidden = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow *>(top))
            continue;
        if (top->isVisible())
            return top;
        hidden = hidden ? hidden : top;
    }
    return hidden;
}

} // namespace DialogOwner
