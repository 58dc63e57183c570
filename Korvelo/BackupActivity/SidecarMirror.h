#pragma once

#include "Korvelo/BackupActivity/ProjectBackup.h"

#include <QList>
#include <QStringList>

class Photo;

// Keeps a project's backup in step with the metadata the sheet writes: every sidecar
// written is queued for its project's backup at once, and each time a sheet has read its
// photos' metadata a catch-up pass queues what the backup lacks or holds older. Each file
// goes to the backup of the project that holds it, whatever project the sheet's first
// folder is in. Only copies are queued (never a delete), and only from newer to older.
namespace SidecarMirror {

// The body of a sheet library's sidecar-written callback: one unhashed job for the
// sidecar, whether or not the backup drive is mounted (the job waits in the journal).
// Nothing for a sidecar outside every project with a backup. Any thread.
void sidecarWritten(const QString &sidecar, const ProjectBackup::FailureHandler &onFailure);

// What a sheet's catch-up looks at: the sidecars of its RAW photos, then the files of
// its photos that keep their metadata inside, each in sheet order.
QStringList candidates(const QList<Photo> &photos);

// The unhashed jobs for the candidates whose project's backup drive is mounted and whose
// backup copy is missing or older (equal dates make none). Blocking; any thread.
QList<BackupJob> catchUpJobs(const QStringList &candidates);

// catchUpJobs on a worker thread, its jobs added at once. Returns at once.
void catchUp(const QStringList &candidates, const ProjectBackup::FailureHandler &onFailure);

} // namespace SidecarMirror
