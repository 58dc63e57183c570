/*
 * Forgets a folder first in the activity feed, then deletes its log file.
 */
#include "Korvelo/BackupActivity/BackupForgetting.h"

#include "Korvelo/BackupActivity/BackupActivity.h"
#include "Korvelo/BackupActivity/BackupLog.h"

void BackupForgetting::forgetProject(const QString &folder)
{
    BackupActivity::shared().forget(folder);
    BackupLog::remove(folder);
}
