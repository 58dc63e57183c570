#pragma once

#include "Korvelo/Common/Controls/TaskRow.h"
#include "KorveloCore/Ingest/Backup/BackupJob.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

// The backup queue's job notices, grouped for a photographer to read at a glance: one
// group per project, kind of file and folder ("Canon R5": "Backing up 12 of 40 photos";
// "Ratings and labels": "Syncing 3 of 5 changes"), shown as the navigator's task rows.
// A group that finished and stayed quiet for its kind's quiet time is closed and written
// as one line into its project's backup log, shown with a tick or a cross for an hour,
// then dropped.
//
// Main thread only: the notices are observed there, the sweep timer fires there, and the
// callers (shell, main window, navigator, project store) live there.
class BackupActivity : public QObject
{
public:
    enum class Kind { Photos, Selects, Lightroom, Changes };
    static QString toString(Kind kind); // also the kind written into the backup log
    static QString noun(Kind kind);     // "photo", "file" or "change"

    struct Group
    {
        QString key;
        QString project; // the project folder's cleaned path; empty outside every project
        QString label;
        Kind kind = Kind::Photos;
        qint64 total = 0; // announced, less dropped
        qint64 done = 0;
        qint64 failed = 0;
        QDateTime lastAdded;
        std::optional<QDateTime> lastDone;
        std::optional<QDateTime> closedAt;
        // Targets whose copy failed in this round, counted in `failed` until a retry copies
        // them; and those a closed round left failed, which this round copies again.
        QSet<QString> failedTargets;
        QSet<QString> awaited;
        // The round retries the copies an earlier round of the group left failed, which the
        // queue tries again when their drive is back.
        bool retry = false;

        bool isOpen() const { return !closedAt; }
        bool isFinished() const { return done + failed >= total; }
    };

    // Which group a job counts for.
    struct Description
    {
        QString project;
        Kind kind = Kind::Photos;
        QString label;
        QString key() const;
    };

    // What a target folder says of the jobs that land in it: its project (when one's
    // backup holds it) and its folder names below the project's backup, or its own name.
    // Worked out once per folder, since one notice may carry thousands of jobs.
    struct Place
    {
        std::optional<Project> project;
        QStringList parts;
    };

    // The process-wide feed, quiet times scaled by "BACKUP_QUIET_SCALE".
    static BackupActivity &shared();
    // The environment's scale: a decimal number used as it stands (zero and below too);
    // 1.0 when unset or not a number.
    static double quietScale(const QByteArray &environmentValue);

    explicit BackupActivity(double quietScale = 1.0);

    // Observes the backup queue's three job notices and starts the sweep timer. Once.
    void start();
    // At most three: open groups first, then closed ones, newest first within each.
    QList<TaskRow> rows() const;
    // A closed group goes at the user's request; open groups and unknown keys stay.
    void dismiss(const QString &key);
    // Every group of a project (its cleaned folder path) goes; onChange is called always.
    void forget(const QString &project);

    // Called after changes no backup-queue notice accompanies: closing, expiry,
    // dismissal, forgetting. The shell makes the main window refresh its backup status.
    std::function<void()> onChange;

    static Place place(const QString &folder, const QList<Project> &projects);
    static Description describe(const BackupJob &job, const Place &place);
    // With the store's projects.
    static Description describe(const BackupJob &job);

    void added(const QList<BackupJob> &jobs);
    void dropped(const QList<BackupJob> &jobs);
    void finished(const BackupJob &job, bool failed);
    // Closes the quiet finished groups (one log line each) and drops those closed more
    // than an hour before `now`.
    void sweep(const QDateTime &now = QDateTime::currentDateTimeUtc());

    static TaskRow row(const Group &group, const QDateTime &now);
    const QHash<QString, Group> &groups() const { return m_groups; }

private:
    // The descriptions of jobs, each target folder described once.
    static QList<Description> describeAll(const QList<BackupJob> &jobs);
    Group *openGroup(const QString &key);
    // The group a finished copy counts for: its open group, or its closed one reopened as
    // a retry round when the copy is one that group left failed.
    Group *groupFinishing(const QString &key, const QString &target);
    double threshold(Kind kind) const;
    void removeGroup(const QString &key);
    void changed();

    double m_quietScale;
    QHash<QString, Group> m_groups;
    QStringList m_order; // most recently created first
    QTimer m_tick;
};
