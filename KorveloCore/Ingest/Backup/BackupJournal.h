#pragma once

#include "KorveloCore/Ingest/Backup/BackupJob.h"
#include "Platform/Files/FileWriteError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>

// The backup queue's journal ("Pending backups.txt"): UTF-8 lines of a kind, a tab and a
// payload. "+" carries a job as compact JSON (the job was added, or after compaction is
// still pending); "-" carries a job's id (finished, replaced or dropped). Lines are only
// appended while the program runs; the whole file is rewritten once per start
// (compaction). Every append and every compaction is flushed to the medium before it
// returns, with the folder when a name was created, so a job the queue has accepted
// survives a crash or a power cut.
//
// Thread-safety: append() may be called from any thread (serialised by its own lock).
class BackupJournal
{
public:
    using Failure = Korvelo::FileWriteError;

    // What a journal's text leaves pending.
    struct Replay
    {
        // The pending jobs, in the order they were first added.
        QList<BackupJob> jobs;
        // The journal as compaction writes it: the latest "+" line of each pending job,
        // in that order (each line as it was, so nothing is encoded again).
        QByteArray compacted;
        // The journal's bytes, so an already compact journal is not rewritten.
        QByteArray text;
    };

    explicit BackupJournal(QString path);

    const QString &path() const { return m_path; }

    // Reads the journal; nothing when it does not exist or cannot be read. Damaged lines
    // (no tab, an empty payload, another kind, JSON that is not a job, "-" without a
    // UUID) are skipped one by one.
    std::optional<Replay> read() const;

    // Rewrites the journal atomically as one "+" line per pending job of the replay. With
    // none pending it leaves an empty file. Does nothing when the bytes would not change.
    // Throws Failure; the old journal is then untouched.
    void compact(const Replay &replay) const;

    // Appends the records (lines without their final line feed) in one write, creating
    // the journal and its folder when missing, and flushes them. Throws Failure.
    void append(const QList<QByteArray> &records);

    static QByteArray addedLine(const BackupJob &job);
    static QByteArray removedLine(const QUuid &id);

    // The pure reading of journal text, kept apart from the file for tests and fuzzing.
    static Replay parse(const QByteArray &text);

private:
    QString m_path;
    std::mutex m_fileLock;
};
