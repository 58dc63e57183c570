#pragma once

#include "Platform/Drives/Destination.h"

#include <QObject>
#include <QString>

#include <mutex>
#include <optional>

class Defaults;

// The destinations the user chose, by folder, remembered in the settings: what a run, a
// backup job or a window asks when it needs to know which folder a path must reach.
// Choosing marks the folder (DestinationMark); a project's record and the backup journal
// teach what they know of destinations the settings forgot.
//
// Thread safety: every member may be called from any thread; `chosen` is emitted on the
// thread that chose.
class Destinations : public QObject
{
    Q_OBJECT

public:
    // The settings key: a dictionary from a chosen folder's path to its stored form
    // (Destination::toStored).
    static inline const QString settingsKey = QStringLiteral("destinations");

    // What choosing, or a run's asking, gave: the destination, or why there is none in
    // words a user acts on.
    struct Choice
    {
        std::optional<Destination> destination;
        QString refusal;
    };

    // The process-wide instance, remembering in Defaults::standard().
    static Destinations &shared();
    explicit Destinations(Defaults &settings, QObject *parent = nullptr);

    // The user chose `folder`, which must exist, as a destination: it is marked unless it
    // carries a mark already, remembered with its file system's id, and announced, so that
    // jobs waiting for a destination at that folder go to it now. A folder that can't
    // take the mark (read-only, no permission) is not a destination until it can.
    Choice choose(const QString &folder);
    // The remembered destination that is `path` or holds it most closely.
    std::optional<Destination> holding(const QString &path) const;
    // Keeps `destination` unless its folder is remembered already: what a project's record
    // or a journal's line knows of a folder the settings forgot.
    void learn(const Destination &destination);
    // The destination a run writes into `folder`: the remembered one that is the folder or
    // holds it. A folder chosen before folders carried marks, known by its drive's mark,
    // is adopted (marked now) where it is, unless the drive
    // remembered for it is away or another; any other folder the program does not know is
    // refused until it is chosen, and a missing one is never made: its drive is away.
    Choice forRun(const QString &folder);

signals:
    void chosen(const Destination &destination);

private:
    void remember(const Destination &destination);

    Defaults &m_settings;
    mutable std::mutex m_lock; // held while the remembered destinations are rewritten
};
