#pragma once

#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BackupQueue;

// Copy to Selects: where a photo's Selects folder lies, which folder names are Selects
// folders, and planning and making verified copies of picked photos there, with their
// backups queued. Copies never replace a photo: a name taken by any file, or a stem of
// another photo, gets a letter (FileOps::freeStem, the rule every copy follows); only
// sidecars are refreshed in place, through a flushed temporary.
//
// Stateless apart from the other names; plan and copy block the calling thread (callers
// use a background thread) and never throw.
namespace Selects {

inline const QString folderName = QStringLiteral("Selects");

// A project's folder plan and the project folder it belongs to.
struct PlanIn
{
    FolderPlan plan;
    QString project;
};

// Where Selects folders lie: paths are measured from the project folder; a batch of a
// hand-in is `batchDepth` levels below it.
struct Location
{
    std::optional<QString> project;
    std::optional<int> batchDepth;
    std::optional<PlanIn> plan;
};

// One picked photo's copies. With `already` the photo is in its Selects folder and
// `files` holds its sidecar, to refresh, and any of its files missing there (a crash cut
// the copy short), while `placed` holds its other files found there: a crash after their
// copy and before their backup job leaves them with no backup, so copy() queues one for
// each whose backup is missing and not pending.
struct Entry
{
    QList<std::pair<QString, QString>> files; // source, target
    bool already = false;
    QStringList placed;
};

struct CopyResult
{
    int photos = 0;
    // One per failed file: its name, ": " and what went wrong; for a backup job the
    // journal refused, "Backup of ", the backup's name, ": " and why.
    QStringList failures;
};

QString folder(const QString &photo, const Location &location);

// One entry per picked photo not already inside a Selects folder, in order.
QList<Entry> plan(const QList<Photo> &photos, const Location &location);

// `progress` gets the number of entries done after each entry, on the calling thread.
CopyResult copy(const QList<Entry> &entries, const std::optional<QString> &project,
                const std::optional<QString> &backup, const std::shared_ptr<BackupQueue> &queue,
                const std::function<void(int)> &progress = {});

} // namespace Selects
