/*
 * Presents the backup log as a sheet on the parent window, built from the stored projects and the
 * one project settled on here.
 */
#include "Korvelo/MainWindow/BackgroundStatus.h"

#include "Korvelo/BackupActivity/BackupLogView.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetProject.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QMainWindow>

namespace {

const QSize backupLogSize(560, 420);

} // namespace

void BackgroundStatus::showBackupLog()
{
    // The shown sheet's project first: the log the user asks for beside its photos.
    std::optional<Project> shown = m_project.projectHere();
    if (!shown)
        shown = ProjectStore::current();
    Sheet::present(m_window.window(), QStringLiteral("Backup Log"), backupLogSize, false,
                   [projects = ProjectStore::all(), shown](Sheet::Close close) {
                       // Both captures are copies, so this factory has its own data whenever Sheet
                       // calls it.
                       return new BackupLogView(projects, shown, std::move(close));
                   });
}
