/*
 * Defines the logging category, under the name Qt's logging rules match.
 */
#include "Korvelo/BackupActivity/BackupActivityLogging.h"

Q_LOGGING_CATEGORY(lcBackupActivity, "korvelo.backupactivity")
