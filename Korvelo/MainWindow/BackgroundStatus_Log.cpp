#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/BackupActivity/BackupLogWindow.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QMainWindow>

void MainController::showBackupLog()
{
    auto *log = new BackupLogWindow(ProjectStore::all(), ProjectStore::current(), m_window.get());
    log->setAttribute(Qt::WA_DeleteOnClose);
    log->open();
}
