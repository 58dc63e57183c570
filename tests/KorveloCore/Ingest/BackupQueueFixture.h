#pragma once

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Desktop/Notification.h"

#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every notification a backup queue posts, as observers on the main thread get them.
class BackupNotices
{
public:
    BackupNotices();
    QList<Notification> all() const { return m_received; }
    QList<Notification> named(const QString &name) const;
    QList<BackupJob> jobsOf(const QString &name) const;
    // Lets queued notifications arrive: runs the event loop until `count` of `name` came.
    bool waitFor(const QString &name, int count);
    void clear() { m_received.clear(); }

private:
    QObject m_context;
    QList<Notification> m_received;
};

// A queue on a journal of its own in a temporary folder, with sources and a backup
// folder on the system disk, and helpers that make real source files.
class BackupQueueTest : public testing::Test
{
protected:
    void TearDown() override;

    std::shared_ptr<BackupQueue> makeQueue();
    // Waits for every copy and for the notifications they posted (but the coalesced
    // "changed", which comes a moment later).
    void settle();

    QString writeSource(const QString &name, const QByteArray &bytes);
    BackupJob hashedJob(const QString &name, const QByteArray &bytes, const QString &targetFolder = {});
    BackupJob mirrorJob(const QString &name, const QByteArray &bytes, const QString &targetFolder = {});
    QByteArray journalText() const;
    QList<BackupJob> journalJobs() const;
    // Journal lines as a version of the program wrote them before jobs kept their drive.
    static QByteArray olderLines(const QList<BackupJob> &jobs);

    static QByteArray contents(const QString &path);
    static void write(const QString &path, const QByteArray &bytes);
    static QString digest(const QByteArray &bytes);
    static BackupQueue::Options shortOptions();

    // Those makeQueue() gives its queue: short waits, and whatever a test adds.
    BackupQueue::Options options = shortOptions();
    QTemporaryDir dir;
    QString sources = dir.filePath(QStringLiteral("primary"));
    QString backup = dir.filePath(QStringLiteral("backup"));
    QString journal = dir.filePath(QStringLiteral("support/Pending backups.txt"));
    std::shared_ptr<BackupQueue> queue;
    BackupNotices notices;
};

// A drive that is unplugged: remembered for its folder, as when a backup folder is set
// while its drive is plugged in, and not mounted since. Its mount point is an ordinary
// folder name in the temporary folder, where nothing is mounted. Made through the volumes
// layer's fake table, so it needs no privileges. Its folder is removed at the end.
class AbsentDrive
{
public:
    AbsentDrive();
    ~AbsentDrive();
    const QString &path() const { return m_path; }
    QString name() const;

private:
    QString m_path;
};

// Where test drives are mounted: any folder will do, so the temporary folder (made
// canonical, as mount points are).
QString testDriveLocation();
