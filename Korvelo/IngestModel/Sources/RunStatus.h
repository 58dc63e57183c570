#pragma once

#include "Korvelo/IngestModel/Sources/IngestSource.h"
#include "KorveloCore/Ingest/SourceProgress.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the windows say of a run, read afresh from the cards' progress each time: what is
// not finished (failed files, cards taken out or stopped, backups waiting for their
// drive), the stack preparation's progress and the time left.
namespace RunStatus {

// Stack preparation progress: files prepared, files handed over.
struct Preparing
{
    int done = 0;
    int total = 0;
    friend bool operator==(const Preparing &, const Preparing &) = default;
};

// Each card's copy failures, then its backup failures, card by card.
QStringList failures(const QList<IngestSource> &sources);
// Something is not finished: failures, a card taken out or stopped, backups waiting.
bool incomplete(const QList<IngestSource> &sources);
// What is not finished, in sentences, the waiting backups' drive named `backupDrive`;
// none when all is.
std::optional<QString> problemText(const QList<IngestSource> &sources, const QString &backupDrive);
std::optional<QString> preparingText(const std::optional<Preparing> &preparing);
// The time-left line from the cards' progress at `now`; cards backing up or failed don't
// count.
std::optional<QString> timeLeftText(const QList<SourceProgress> &cards, const QDateTime &now);

} // namespace RunStatus
