#pragma once

#include <QObject>
#include <QString>

// The backup queue of a long self-test run: its jobs journalled in the run's own folder,
// so the user's journal is never touched, and retried whenever a drive is plugged in.
namespace RunBackupJournal {

// Makes the shared backup queue one on "pending backups.txt" in `out`, which takes over
// any jobs already there; `owner` keeps the retry on mounting alive for the run.
void install(QObject &owner, const QString &out);

} // namespace RunBackupJournal
