#pragma once

#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/Selects.h"

#include <QString>

#include <optional>

// What Copy to Selects and live requests both take from a project: its key in the
// Lightroom jobs and the live-request store, where its Selects folders lie, and where
// their backups go.
namespace ProjectSelects {

// The standardised path of the project's home folder.
QString key(const Project &project);
// How many folder levels below the RAW folder a batch lies: one for a wedding season,
// three when the photographers' folders stand above the batches, else two.
int batchDepth(const Project &project);
// Where the project's Selects folders lie; without a project, beside each photo's folder.
Selects::Location location(const std::optional<Project> &project);
// The RAW folder in the project's backup, none without a backup.
std::optional<QString> backupRaws(const Project &project);
// The RAW folder the copies' backups are measured from, none outside a project.
std::optional<QString> raws(const std::optional<Project> &project);

} // namespace ProjectSelects
