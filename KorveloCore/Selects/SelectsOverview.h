#pragma once

#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/Selects.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a Copy to Selects of some picks would do, worked out before anything is copied:
// the plan, where the picks land and how many are there already, and the Lightroom
// collections the batches fill. Planning reads the Selects folders (and hashes copies
// found there), so it is made once for a set of picks and read many times.
struct SelectsOverview
{
    struct Destination
    {
        QString folder;
        int fresh = 0;
        int already = 0;
        bool operator==(const Destination &) const = default;
    };

    // One entry per pick outside the Selects folders, in the order of the picks.
    QList<Selects::Entry> plan;
    // Those picks, walking in step with the plan.
    QList<Photo> planned;
    // Sorted by folder, "Day 9" before "Day 10".
    QList<Destination> destinations;
    // The collection paths, " › " between their levels, sorted the same way.
    QStringList collections;

    static SelectsOverview make(const QList<Photo> &picked, const std::optional<Project> &project);

    // The entries that were in Selects already.
    int updated() const;

    // A folder as the window shows it: below the project folder, its names joined by " › ";
    // elsewhere its whole path.
    static QString shown(const QString &folder, const std::optional<Project> &project);

    // The line about the chosen catalogue, and whether Lightroom has it open now.
    struct CatalogState
    {
        QString text;
        bool isOpen = false;
        bool operator==(const CatalogState &) const = default;
    };
    static CatalogState catalogState(const std::optional<QString> &catalog, const LightroomLink::Settings &lr,
                                     const QDateTime &now = QDateTime::currentDateTimeUtc());

    // The line about the backup of the copies.
    static QString backupLine(const std::optional<Project> &project);
};
