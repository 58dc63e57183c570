#include "Korvelo/MainWindow/BackgroundStatus.h"

#include "Korvelo/BackupActivity/BackupLogWindow.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QMainWindow>

void BackgroundStatus::showBackupLog()
{
    // The shown sheet's project first: the log the user asks for beside its photos.
    std::optional<Project> shown = m_main.sheetTargets().projectHere();
    if (!shown)
        shown = ProjectStore::current();
    auto *log = new BackupLogWindow(ProjectStore::all(), shown, m_main.window());
    log->setAttribute(Qt::WA_DeleteOnClose);
    log->open();
}
