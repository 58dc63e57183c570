#pragma once

#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"

#include <QList>
#include <QString>
#include <QStringList>

// Turns the files of one or more cards and one IngestSettings into one SourcePlan per
// card: which files are copied, and the folders and name each gets below the
// destinations. Planning only reads (the files' facts, the ledger, what exists at the
// destinations); it creates and writes nothing.
//
// Stateless: every function may run on any thread and never throws. The settings'
// photoFolder and videoRoll callbacks are called on the planning thread.
namespace IngestPlanner {

// Scans each source with the card scanner, then plans as below.
QList<SourcePlan> plan(const QStringList &sources, const IngestSettings &settings, const IngestLedger &ledger);

// Plans sources already scanned: scanned[i] holds the files of sources[i] in the card
// scanner's order (a missing entry counts as no files). Each plan's `left` names the
// source's special files (CardScanner::specialFiles), which no scan lists.
QList<SourcePlan> plan(const QStringList &sources, const QList<QList<SourceFile>> &scanned,
                       const IngestSettings &settings, const IngestLedger &ledger);

// The destination folders the plans fill, sorted by path.
QStringList jobFolders(const QList<SourcePlan> &plans, const IngestSettings &settings);

// How many shots (names without extension, sidecars aside) a folder already holds.
int existingShots(const QString &folder, bool recursive);

// The root, the home folders, a volume's root and a name directly in a removable
// drives' mount place: too many files to count or scan.
bool isTooBroad(const QString &path);

// Free bytes on the volume a destination is, or will be created, on; 0 when unknown.
qint64 freeSpace(const QString &path);

} // namespace IngestPlanner
