#pragma once

#include "KorveloCore/Ingest/Backup/BackupJob.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A project's folder and its backup folder: where a file of the project has its copy in
// the backup (the same relative place). Files outside the project folder have none.
struct ProjectBackup
{
    QString projectFolder; // cleaned
    QString backupFolder;  // cleaned

    // Told on the main thread of jobs the backup queue could not journal; the caller
    // shows the sentence as a red banner.
    using FailureHandler = std::function<void(const QString &sentence)>;

    // The project that holds the folder of `file`, when it has a backup folder. The
    // project look-up keeps its answers per folder, so a sheet's files cost one walk.
    static std::optional<ProjectBackup> of(const QString &file);

    std::optional<QString> place(const QString &file) const;

    // Adds the jobs to the shared backup queue (nothing for none). A journal that refuses
    // them is told to `onFailure`, posted to the main thread; the jobs still copy in
    // this run.
    static void add(const QList<BackupJob> &jobs, const FailureHandler &onFailure);
};
