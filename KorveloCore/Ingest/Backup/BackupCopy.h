#pragma once

#include "KorveloCore/Ingest/Backup/BackupJob.h"

// Makes the backup copy of one job. Runs on a copy worker's thread and holds no lock.
namespace BackupCopy {

// Copies the job's source to its target, creating the target's missing folders on its
// drive (never the drive's own mount point). A job with a hash goes through the verified
// copy and never replaces a file; an existing target with the same content counts as
// done. A job without hash goes through a ".kv-mirror-" temporary that replaces the
// target whole. `expected` is the drive the job was made for, which the queue found
// mounted at `mountedAt` (a drive mounted elsewhere now takes the target at the same
// place below it): unless that is the system disk ("/"), the mount there must still be
// that very drive, carrying its mark (or UUID). The drive is checked right before
// folders are made and again before the copy takes its name, so a drive that is
// unplugged, replaced or pulled meanwhile never gets a "backup", nor the folder its
// mount point left on the disk beneath.
// When the source no longer has the job's hash because the program rewrote it since the
// job was made, the copy of its current content is kept and `job.hash` updated to it.
// Throws VerifiedCopy::Failure (its sentence is the job's error text).
void run(BackupJob &job, const Drive &expected, const QString &mountedAt);

} // namespace BackupCopy
