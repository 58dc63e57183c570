/*
 * Lays a home view over the sheet and keeps the sheet's title aside until it is hidden again.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/SheetChrome/WindowRoot.h"

#include <QMainWindow>

void MainController::showHome(QWidget *home)
{
    if (!m_views.windowRoot || m_window->centralWidget() != m_views.windowRoot) {
        // The caller gives up home in either case, so it is deleted when it can't be laid over the
        // sheet.
        delete home;
        return;
    }
    // A second home over the first must not save "Korvelo" as the sheet's title.
    if (!m_homeShown)
        m_titleBeforeHome = m_window->windowTitle();
    m_views.windowRoot->setOverlay(home);
    m_homeShown = true;
    m_window->setWindowTitle(QStringLiteral("Korvelo"));
}

void MainController::hideHome()
{
    if (!m_homeShown || !m_views.windowRoot)
        return;
    m_views.windowRoot->setOverlay(nullptr);
    m_homeShown = false;
    if (m_titleBeforeHome)
        m_window->setWindowTitle(*m_titleBeforeHome);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void MainController::setWindowTitle(const QString &title)
{
    if (m_homeShown) {
        m_titleBeforeHome = title;
        return;
    }
    m_window->setWindowTitle(title);
}
