#include "Korvelo/MainWindow/BackgroundStatus.h"

#include "Korvelo/BackupActivity/BackupLogWindow.h"
#include "Korvelo/MainWindow/MainController.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QMainWindow>

void BackgroundStatus::showBackupLog()
{
    auto *log = new BackupLogWindow(ProjectStore::all(), ProjectStore::current(), m_main.window());
    log->setAttribute(Qt::WA_DeleteOnClose);
    log->open();
}
