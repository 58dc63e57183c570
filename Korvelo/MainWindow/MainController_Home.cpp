#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/SheetChrome/WindowRoot.h"

#include <QMainWindow>

void MainController::showHome(QWidget *home)
{
    if (!m_views.windowRoot || m_window->centralWidget() != m_views.windowRoot) {
        delete home;
        return;
    }
    if (!homeShown)
        titleBeforeHome = m_window->windowTitle();
    m_views.windowRoot->setOverlay(home);
    homeShown = true;
    m_window->setWindowTitle(QStringLiteral("Korvelo"));
}
