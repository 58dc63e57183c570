#pragma once

#include "KorveloCore/Ingest/Backup/BackupJournal.h"

#include <QByteArray>

// A job's lines as the journal holds them.
namespace BackupJournalLines {

// The line that adds the job.
inline QByteArray plus(const BackupJob &job)
{
    return BackupJournal::addedLine(job) + '\n';
}

// The line that removes the job once it is done.
inline QByteArray minus(const BackupJob &job)
{
    return BackupJournal::removedLine(job.id) + '\n';
}

} // namespace BackupJournalLines
