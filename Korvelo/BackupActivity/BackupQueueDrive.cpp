/*
 * Passes the question whether a drive is connected on to the backup queue.
 */
#include "Korvelo/BackupActivity/BackupQueueDrive.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"

namespace BackupQueueDrive {

bool connected(const QString &path)
{
    return BackupQueue::driveConnected(path);
}

} // namespace BackupQueueDrive
