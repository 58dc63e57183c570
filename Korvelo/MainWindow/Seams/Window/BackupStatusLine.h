#pragma once

// The backup part of the status line and the navigator's background rows, rebuilt after a
// change of the backups or the background work.
class BackupStatusLine
{
public:
    virtual ~BackupStatusLine() = default;

    virtual void refreshBackupStatus() = 0;
};
