#pragma once

#include <QLoggingCategory>

// The logging category of the backup activity feed, its logs and the backup follow-up.
Q_DECLARE_LOGGING_CATEGORY(lcBackupActivity)
