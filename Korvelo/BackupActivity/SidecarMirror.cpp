/*
 * Queues backup copies of files that carry photo metadata, singly or in a sweep. sidecarWritten()
 * queues one file as soon as its place in a backup is known. catchUp() takes a list such as
 * candidates() makes to a pool thread, where catchUpJobs() keeps the files whose backup copy is
 * missing or older, and the jobs are added together.
 */
#include "Korvelo/BackupActivity/SidecarMirror.h"

#include "Korvelo/BackupActivity/BackupQueueDrive.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Photos/Photo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>

namespace SidecarMirror {

void sidecarWritten(const QString &sidecar, const ProjectBackup::FailureHandler &onFailure)
{
    const std::optional<ProjectBackup> backup = ProjectBackup::of(sidecar);
    if (!backup)
        return;
    const std::optional<QString> place = backup->place(sidecar);
    if (!place)
        return;
    // Neither the drive nor the date of an existing copy is looked at here, unlike in
    // catchUpJobs().
    ProjectBackup::add({BackupJob(sidecar, *place, std::nullopt, std::nullopt, QFileInfo(sidecar).size())}, onFailure);
}

QStringList candidates(const QList<Photo> &photos)
{
    QStringList result;
    // Two passes put the sidecars of RAW photos ahead of the photos that embed their metadata.
    // Sidecars are listed without a look at the disk; catchUpJobs() drops the missing ones.
    for (const Photo &photo : photos) {
        if (photo.isRAW())
            result.append(photo.sidecar());
    }
    for (const Photo &photo : photos) {
        if (!photo.isRAW() && IPTC::embedsMetadata(photo.url()))
            result.append(photo.url());
    }
    return result;
}

QList<BackupJob> catchUpJobs(const QStringList &candidates)
{
    // Asked once per backup folder: a drive's state is a look at the mount table.
    QHash<QString, bool> connected;
    const auto isConnected = [&connected](const QString &folder) {
        auto found = connected.find(folder);
        if (found == connected.end())
            found = connected.insert(folder, BackupQueueDrive::connected(folder));
        return *found;
    };
    QList<BackupJob> jobs;
    for (const QString &candidate : candidates) {
        const std::optional<ProjectBackup> backup = ProjectBackup::of(candidate);
        // The drive is tested before the copy: with the drive away, the copies would look missing
        // and each existing source would be queued.
        if (!backup || !isConnected(backup->backupFolder))
            continue;
        const std::optional<QString> place = backup->place(candidate);
        const QFileInfo source(candidate);
        if (!place || !source.exists())
            continue;
        // Equal times count as up to date: a source and copy both from 10:00 queue nothing, while
        // a source from 10:01 does.
        const QFileInfo copy(*place);
        // Only a newer source is copied over the backup's copy, never an older one.
        if (copy.exists() && !(source.lastModified() > copy.lastModified()))
            continue;
        jobs.append(BackupJob(candidate, *place, std::nullopt, std::nullopt, source.size()));
    }
    return jobs;
}

// The pool task holds its own copies of the list and the handler, as the caller's may be gone
// before it runs.
void catchUp(const QStringList &candidates, const ProjectBackup::FailureHandler &onFailure)
{
    // Every candidate costs two attribute reads, often on slow drives: off the main thread.
    QThreadPool::globalInstance()->start([candidates, onFailure] { ProjectBackup::add(catchUpJobs(candidates), onFailure); });
}

} // namespace SidecarMirror
