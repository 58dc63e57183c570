#pragma once

#include "KorveloCore/Ingest/Backup/BackupJob.h"
#include "tests/support/QStringPrinting.h"

#include <ostream>

// Readable failure messages for jobs compared in the backup suites.
inline void PrintTo(const BackupJob &job, std::ostream *out)
{
    *out << "{" << qPrintable(job.idText().left(8)) << " " << qPrintable(job.source) << " -> "
         << qPrintable(job.target) << " size " << job.size << (job.hash ? " hashed" : "") << "}";
}
