#include "Korvelo/Autotest/RunBackupJournal.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>

#include <memory>

namespace RunBackupJournal {

void install(QObject &owner, const QString &out)
{
    const std::shared_ptr<BackupQueue> queue =
        BackupQueue::create(QDir(out).filePath(QStringLiteral("pending backups.txt")));
    BackupQueue::setShared(queue);
    queue->schedule(true);
    // A backup drive plugged in again gets its copies, failed ones too.
    QObject::connect(&Volumes::shared(), &Volumes::mounted, &owner, [] { BackupQueue::shared()->schedule(true); });
}

} // namespace RunBackupJournal
