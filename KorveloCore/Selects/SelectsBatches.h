#pragma once

#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/Selects.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Handing copied picks to the Lightroom plug-in: one "batch" job per Selects folder that
// belongs to a batch collection of the project, carrying the copies in it, the project,
// the collection and the chosen catalogue and develop preset. Live-request photos that
// went out in a batch are marked batched in the project's store; a photo whose job never
// reached the jobs folder is not, so it is still offered for the next batch.
//
// Thread: main thread (the live-request store's).
namespace SelectsBatches {

struct Choice
{
    std::optional<QString> catalog;
    QString preset;
};

struct Sent
{
    // One per Selects folder Lightroom won't get: the folder as the window shows it and
    // why ("RAWS › Day 1 › Selects (Permission denied)").
    QStringList missed;
    // Why the live-request store couldn't be written, when it couldn't.
    std::optional<QString> storeFailure;
};

// `photos` walks in step with `plan` (the picks outside the Selects folders).
Sent send(const QList<Photo> &photos, const QList<Selects::Entry> &plan, const Project &project, const Choice &choice);

// The copy's banner with what didn't reach Lightroom added.
QString withMissed(const QString &copied, const Sent &sent);

} // namespace SelectsBatches
