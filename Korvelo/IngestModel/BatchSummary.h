#pragma once

#include "Korvelo/IngestModel/IngestSettingsBuilder.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"
#include "KorveloCore/Projects/Project.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a project plan does in a photographer's terms: the batch slots a copy fills, with
// the folder it goes into and the number a new batch would get, and the card folders of a
// wedding with their photo counts. Reads the project's drives (the batch numbers), so it
// runs with the planning on a worker, never on the main thread. Any thread.
namespace BatchSummary {

struct Batch
{
    QString key;   // "Day 1", "Day 1/Studio A"
    QString owner; // the names that fill it, ", "-joined in first-seen order
    QString day;   // the key's folders " · "-joined; "Batches" for the empty key
    QString next;  // the number a new batch gets, "%02d"
    QString into;  // the batch folder the plan copies into
    friend bool operator==(const Batch &, const Batch &) = default;
};

struct WeddingCard
{
    QString folder; // the card folder's path, " › "-joined
    int photos = 0; // distinct shots, a RAW and its JPEG once
    friend bool operator==(const WeddingCard &, const WeddingCard &) = default;
};

// The folders under which a project's batch folders lie, one per location.
QStringList roots(const Project &project);
// The number a new batch of `key` gets over all roots, "%02d".
QString next(const QStringList &roots, const QString &key);
// The existing batch folders of `key` on every root: names that begin with a number,
// sorted, each once.
QStringList existing(const QStringList &roots, const QString &key);
// Whether some root holds the batch folder `name` of `key` (any item counts).
bool holds(const QStringList &roots, const QString &key, const QString &name);

QList<Batch> batches(const QList<SourcePlan> &plans, const Project &project,
                     const std::optional<IngestSettingsBuilder::BatchKey> &planBatchKey);
QList<WeddingCard> weddingCards(const QList<SourcePlan> &plans);

} // namespace BatchSummary
