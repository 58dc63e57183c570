#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/SheetChrome/WindowRoot.h"

#include <QMainWindow>

void MainController::showHome(QWidget *home)
{
    if (!m_windowRoot || m_window->centralWidget() != m_windowRoot) {
        delete home;
        return;
    }
    if (!homeShown)
        titleBeforeHome = m_window->windowTitle();
    m_windowRoot->setOverlay(home);
    homeShown = true;
    m_window->setWindowTitle(QStringLiteral("Korvelo"));
}
