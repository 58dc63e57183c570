#pragma once

#include "KorveloCore/Ingest/Settings/PlannedCopy.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class BackupQueue;
class IngestLedger;

// What an ingest writes into the sidecar of each verified copy: the camera's stars, the
// camera's lock (with the tag that marks a locked photo) and a camera-clock fix; then the
// check that they landed, the copy dated to its fixed capture time, and the sidecar's own
// backup job. Files that need none of it are not touched at all.
//
// Made once per run on the main thread with values fixed at its start; mark() then runs
// on the run's copy threads, several at once. Each call writes only its own copy's
// sidecar (under XMP::fileLock()); `m_lock` guards only the first journal failure.
class SidecarMarks
{
public:
    struct Run
    {
        // Card file → its corrected capture date; only dates that differ.
        QHash<QString, QDateTime> clockFixes;
        // rawBase() of every chosen card file that is a RAW file.
        QSet<QString> rawBases;
        QString primary;
        std::optional<QString> backup;
        // Takes the sidecars' backup jobs when there is a backup root.
        std::shared_ptr<BackupQueue> queue;
        // Told of a copy dated to its fixed capture time, so it still knows the copy.
        std::shared_ptr<IngestLedger> ledger;
    };

    explicit SidecarMarks(Run run);

    // Marks the sidecar of `copies`' first (the primary copy). A problem line when the
    // write or its check failed: the copy's file name, ": " and the problem.
    std::optional<QString> mark(const PlannedCopy &copy, const QStringList &copies);

    // The text with the capture date set to `fix`, the stars filled in when it has none,
    // and the lock mark and tag set with `lock`. Stars already there are never replaced.
    static QString transform(const QString &text, const std::optional<QDateTime> &fix, int stars, bool lock);

    // A card file's folder and name without extension, standardised and lower-cased: the
    // RAW partner of a JPEG shares it.
    static QString rawBase(const QString &cardFile);

    // The first error of journalling a sidecar's backup job, when one failed: those backups
    // are copied but would not survive a quit.
    std::optional<QString> journalFailure() const;

private:
    std::optional<QString> write(const QString &primary, const std::optional<QDateTime> &fix, int stars, bool lock) const;
    void dateCopy(const PlannedCopy &copy, const QString &primary, const QDateTime &fix) const;
    void backUp(const QString &primary);

    const Run m_run;
    mutable std::mutex m_lock;
    std::optional<QString> m_journalFailure;
};
