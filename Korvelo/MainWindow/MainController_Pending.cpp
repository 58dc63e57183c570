#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/MainWindow/MainWindow.h"

// Stand-ins for the window, tabs and sessions, which the main window's own work replaces.

MainWindow *MainController::window() const
{
    // Made once and kept for the life of the process, as the real window is.
    static MainWindow *const made = new MainWindow;
    return made;
}

void MainController::open(const QStringList &, bool, bool, bool, bool) {}
bool MainController::restoreSession() { return false; }
void MainController::saveSession() {}
void MainController::newTab() {}
void MainController::pickFolderForTab(bool) {}
void MainController::showGrid() {}
void MainController::applyDropSelection() {}
void MainController::refreshBackupStatus() {}
void MainController::ingestFinished(const QStringList &) {}
