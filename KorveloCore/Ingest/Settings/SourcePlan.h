#pragma once

#include "KorveloCore/Ingest/Settings/PlannedCopy.h"

#include <QList>
#include <QString>

#include <cstdint>

// Everything planned for one source (a card's volume or a folder). A plain value.
struct SourcePlan
{
    // The source as the planner was given it.
    QString root;
    // The copies to make, in the order the run makes them.
    QList<PlannedCopy> copies;
    // Files left out because the ingest ledger holds a copy of them.
    int alreadyCopied = 0;
    // Of those, the ones whose recorded copy is in place below the primary destination
    // while the backup destination has nothing at the same place: `name` is the copy's
    // path below either destination. A crash between the ledger line and the backup job
    // leaves such a file, and only the next run of its card can still queue its backup.
    QList<PlannedCopy> backups{};
    // Files whose new name an earlier file of the same ingest had taken, and got another.
    int sameNames = 0;

    // A file the user's choices leave on the source, or one that is not a regular file,
    // and why, as the log says it.
    struct Left
    {
        QString url;
        QString why; // "taken 9 Jun 2004, outside the project's days", "named pipe"
        friend bool operator==(const Left &, const Left &) = default;
    };
    // The files left on the source: never planned, so not among `copies`.
    QList<Left> left{};

    // The sum of the sizes of every copy's source.
    std::int64_t bytes() const;
};
