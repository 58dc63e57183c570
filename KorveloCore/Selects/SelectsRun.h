#pragma once

#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/Selects.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One Copy to Selects run's copy and what the photographer is told about it. The copy
// blocks the calling thread (a worker); the texts are pure.
namespace SelectsRun {

// The verified copies of the plan, with the backups of those under the project's RAW
// folder queued on the shared backup queue when the project has a backup.
Selects::CopyResult copy(const QList<Selects::Entry> &plan, const std::optional<Project> &project,
                         const std::function<void(int)> &progress = {});

// "Copying 3 to Selects", the navigator's row while the copy runs.
QString taskTitle(int entries);

// "3 photos copied to Selects (checked), 2 updated; backing up": the copied count, the
// entries that were already there, and whether backups follow.
QString copiedText(int copied, int updated, bool backingUp);

// The alert after failures: "2 of 3 photos copied to Selects" and the first lines.
QString failureMessage(int copied, int entries);
QString failureDetails(const QStringList &failures);

} // namespace SelectsRun
