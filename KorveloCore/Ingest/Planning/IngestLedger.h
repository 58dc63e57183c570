#pragma once

#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

class MovedCopies;

// Remembers every file an ingest copied and verified, across runs and launches: one line
// appended to "Ingest ledger.txt" per verified copy, and an index of that file read once
// when the ledger is opened. The planner asks it what was copied before; the run records
// each verified copy.
//
// Thread safety: every method may be called from any thread. `m_lock` guards the index
// and the appends; no lock is held while a lookup asks the file system about a copy.
// Two ledger objects on one file do not see each other's new lines, but their appends
// never overwrite one another.
class IngestLedger
{
public:
    // Opens the ledger at `url` and reads it. Never fails: a missing or unreadable file
    // gives an empty ledger.
    explicit IngestLedger(QString url);

    // "Ingest ledger.txt" in the application-support folder.
    static QString defaultURL();

    const QString &url() const noexcept { return m_url; }

    // Notes `target` as the verified copy of `file`, whose digest was `hash`, in the
    // index and at the end of the file. Reports nothing: a line the file refuses is
    // missing from it, while the index keeps the entry.
    void record(const SourceFile &file, const QString &hash, const QString &target);

    // Notes that `target`, a recorded copy of `file`, was given the modification time
    // `modified` after it was verified, so it is still known as that copy. Reports
    // nothing, like record().
    void redate(const SourceFile &file, const QString &target, const QDateTime &modified);

    // The first recorded copy of `file` that is still there as that copy: a file of the
    // same size and modification time (to the two seconds FAT keeps; the time it was
    // dated to, when it was) holding the bytes whose digest was recorded (read only when
    // its change time is later than the ledger's latest line for it), else one holding
    // the same picture with its metadata edited since (PlacedCopy::samePicture). With
    // `within`, only copies inside one of those folders count. When none is and `moved`
    // is given, a file that `moved` finds by the record: the copy, moved, with the
    // recorded digest or under a recorded name with its metadata edited since.
    std::optional<QString> copy(const SourceFile &file, const std::optional<QStringList> &within = std::nullopt,
                                MovedCopies *moved = nullptr) const;
    bool contains(const SourceFile &file) const { return copy(file).has_value(); }

    // The first copy ever recorded for `file`, whether or not it is still there.
    std::optional<QString> everCopied(const SourceFile &file) const;

    // True when `file` was recorded but none of its recorded copies is still there, nor
    // found moved by `moved` when given.
    bool copiedButMissing(const SourceFile &file, MovedCopies *moved = nullptr) const;

private:
    QStringList pathsOf(const QString &key) const;
    QHash<QString, QDateTime> datedOf(const QString &key) const;
    QHash<QString, QDateTime> recordedOf(const QString &key) const;
    QString digestOf(const QString &key) const;
    bool editedCopy(const QString &path, const SourceFile &file) const;
    void append(const QByteArray &line) const;

    const QString m_url;
    mutable std::mutex m_lock;
    QHash<QString, QStringList> m_copies;
    QHash<QString, QString> m_digests; // key → the card file's SHA-256 as its copy was verified
    QHash<QString, QHash<QString, QDateTime>> m_dated; // key → copy → the time it was dated to
    QHash<QString, QHash<QString, QDateTime>> m_recorded; // key → copy → when its latest line was written
    // Edited copies already compared with their card files, by key, path and the copy's
    // stamp: every replan asks again, and reading both files each time would hold up
    // every change the user makes.
    mutable QHash<QString, bool> m_samePictures;
};
