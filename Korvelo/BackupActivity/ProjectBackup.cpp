/*
 * Links a project's file to its place in the backup and hands copy jobs to the shared queue. of()
 * finds the project and its backup folder, place() swaps one folder prefix for the other, and
 * add() queues jobs and reports a journal failure.
 */
#include "Korvelo/BackupActivity/ProjectBackup.h"

#include "Korvelo/BackupActivity/BackupActivityLogging.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Threads/MainThread.h"

#include <QDir>
#include <QFileInfo>

std::optional<ProjectBackup> ProjectBackup::of(const QString &file)
{
    const std::optional<Project> project = Project::containing(QFileInfo(QDir::cleanPath(file)).path());
    if (!project || !project->backupPath || project->backupPath->isEmpty())
        return std::nullopt;
    return ProjectBackup{QDir::cleanPath(project->folder), QDir::cleanPath(*project->backupPath)};
}

std::optional<QString> ProjectBackup::place(const QString &file) const
{
    const QString path = QDir::cleanPath(file);
    const QString root = projectFolder + u'/';
    // The "/" ending root keeps "/p/Trip2/a.jpg" out of "/p/Trip". With the backup folder "/b",
    // "/p/Trip/day/a.jpg" goes to "/b/day/a.jpg".
    if (!path.startsWith(root) || path.size() == root.size())
        return std::nullopt;
    return backupFolder + u'/' + path.mid(root.size());
}

void ProjectBackup::add(const QList<BackupJob> &jobs, const FailureHandler &onFailure)
{
    if (jobs.isEmpty())
        return;
    try {
        BackupQueue::shared()->add(jobs);
    } catch (const BackupJournal::Failure &failure) {
        qCWarning(lcBackupActivity) << "backup jobs not journalled:" << failure.sentence();
        // The sentence is copied into the posted call, which may run after `failure` is gone.
        if (onFailure)
            MainThread::post([onFailure, sentence = failure.sentence()] { onFailure(sentence); });
    }
}
