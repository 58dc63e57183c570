#pragma once

#include "KorveloCore/Ingest/SourceProgress.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// The plain-text log of one ingest run: its lines, gathered from the card threads as the
// run goes, and the file they are written to once at its end (in folder(), named after
// the local time and the job). The application's log window reads these files, so the
// line forms below are fixed.
//
// Thread safety: add() and lines() may be called from any thread; m_lock guards the
// lines. The line builders are pure.
class IngestLog
{
public:
    void add(const QString &line);
    QStringList lines() const;

    // Writes the lines, each ended by a line feed, to a new file in folder() (created when
    // missing). Never replaces a file: when another run of the same job wrote a log in
    // the same second, the name gets " 2", " 3", ... before ".txt". Gives the file's path,
    // or nothing when the write failed.
    std::optional<QString> write(const QString &job, const QDateTime &now = QDateTime::currentDateTime()) const;

    // The process-wide folder of the logs: "Ingest logs" in the application-support folder
    // until set. Any thread.
    static QString folder();
    static void setFolder(const QString &folder);

    // The log's name before a clash: local time "yyyy-MM-dd HHmmss", a space, the job
    // cleaned for a file name (spaces become "-"), ".txt".
    static QString fileName(const QString &job, const QDateTime &now);

    // Line forms. Names from cards go in with their control characters replaced, so a
    // file name can never forge a line (a false "safe to eject", say).
    static QString started(const QString &job, const QDateTime &when);
    static QString destination(const QString &path);
    static QString backupDriveNotConnected();
    // After that line, why the destination's drive is not written to, naming the drive
    // awaited (DriveLocation::problem): "Waiting for drive NAME: ...".
    static QString waitingForDrive(const QString &problem);
    static QString failedToCreate(const QString &path, const QString &error);
    static QString sourceStarted(const QString &root, int planned, int alreadyCopied);
    // After the start line, when the card holds files with hidden names or symbolic links,
    // which no ingest copies (CardScanner::hiddenFiles): "1 file left on the card: ..JPG
    // (hidden name)", "3 files left on the card: ..JPG (hidden name); IMG_0003.JPG,
    // 102CANON (symbolic links)".
    static QString hiddenFilesLeft(const QStringList &sourceNames);
    // After those, when the card keeps clips in video folders beside its DCIM folder
    // (CardScanner::videoBesidePhotos), which a photo ingest never reads: "2 clips left on
    // the card for Ingest Video: PRIVATE/M4ROOT/CLIP/C0001.MP4, PRIVATE/M4ROOT/CLIP/C0002.MP4".
    static QString clipsLeft(const QStringList &paths);
    // After those, one per file the plan leaves on the card, with why:
    // "left on the card: IMG_0062.NEF (taken 9 Jun 2004, outside the project's days)".
    static QString leftOnCard(const QString &sourceName, const QString &why);
    static QString ok(const QString &sourceName, const QString &plannedName, const QString &digest);
    static QString failed(const QString &sourceName, const QString &description);
    // `staying`: the card's files that stay on it, counted as the windows count them
    // (IngestCount), which keep the line from calling the card safe.
    static QString sourceEnded(const QString &rootName, SourceProgress::State state, const QStringList &staying = {});
    static QString sourceRemoved(const QString &rootName, int copied, int planned);
    // After the removal line, one per file of the pulled card that did not arrive.
    static QString notCopied(const QString &sourceName);
    static QString finished(const QDateTime &when);

private:
    mutable std::mutex m_lock;
    QStringList m_lines;
};
