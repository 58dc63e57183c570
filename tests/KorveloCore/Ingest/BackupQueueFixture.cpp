/*
 * Supports tests that run a BackupQueue against real files. BackupNotices collects the queue's
 * notifications on the main thread, while BackupQueueTest writes sources, builds jobs for them,
 * creates the queue and reads its journal back. Copying goes on beside the test, so results are
 * looked at after settle or waitFor. AbsentDrive makes Volumes remember a drive that is not
 * mounted.
 */
#include "tests/KorveloCore/Ingest/BackupQueueFixture.h"

#include "KorveloCore/Ingest/Backup/BackupJournal.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

BackupNotices::BackupNotices()
{
    // Only these four names are recorded, so asking named or waitFor about another one finds
    // nothing.
    for (const QString &name : {BackupQueue::jobsAdded, BackupQueue::jobsDropped, BackupQueue::jobDone, BackupQueue::changed}) {
        Notifications::center().observe(
            name, &m_context, [this](const Notification &notice) { m_received.append(notice); },
            Notifications::Delivery::MainThread);
    }
}

QList<Notification> BackupNotices::named(const QString &name) const
{
    QList<Notification> result;
    for (const Notification &notice : m_received) {
        if (notice.name == name)
            result.append(notice);
    }
    return result;
}

// Flattens the notices in order of arrival: one with a list of two jobs followed by one with a
// single job gives three. A notice with neither key adds a default-constructed job, so ask only
// for names that carry jobs.
QList<BackupJob> BackupNotices::jobsOf(const QString &name) const
{
    QList<BackupJob> jobs;
    for (const Notification &notice : named(name)) {
        if (notice.userInfo.contains(QStringLiteral("jobs")))
            jobs += notice.userInfo.value(QStringLiteral("jobs")).value<QList<BackupJob>>();
        else
            jobs.append(notice.userInfo.value(QStringLiteral("job")).value<BackupJob>());
    }
    return jobs;
}

// Counts notices, not jobs, and includes those received before the call.
bool BackupNotices::waitFor(const QString &name, int count)
{
    return Wait::until([&] { return named(name).size() >= count; });
}

// Waits before letting go of the queue, so no copy is still at work when the fixture is torn down.
// A test may never have made a queue.
void BackupQueueTest::TearDown()
{
    if (queue)
        queue->waitUntilIdle();
    queue.reset();
}

// Journal and options are read here, so a test has to change them before the call. A second call
// replaces the queue the fixture holds.
std::shared_ptr<BackupQueue> BackupQueueTest::makeQueue()
{
    queue = BackupQueue::create(journal, options);
    return queue;
}

void BackupQueueTest::settle()
{
    // Idle comes first: events processed earlier would miss the notifications of copies still
    // running.
    queue->waitUntilIdle();
    // Every copy has queued its notifications by now; let them arrive.
    QCoreApplication::processEvents();
}

// The name may contain folders: "day/a.jpg" creates "day" under the sources first.
QString BackupQueueTest::writeSource(const QString &name, const QByteArray &bytes)
{
    const QString path = sources + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    write(path, bytes);
    return path;
}

// Hash and size come from the very bytes written, so the job matches its source. An empty
// targetFolder means the usual backup folder, which is not created here.
BackupJob BackupQueueTest::hashedJob(const QString &name, const QByteArray &bytes, const QString &targetFolder)
{
    return BackupJob(writeSource(name, bytes), (targetFolder.isEmpty() ? backup : targetFolder) + QLatin1Char('/') + name,
                     digest(bytes), std::nullopt, bytes.size());
}

// Leaving out the hash is what makes it a mirror job; under 5,000,000 bytes it also counts as a
// change.
BackupJob BackupQueueTest::mirrorJob(const QString &name, const QByteArray &bytes, const QString &targetFolder)
{
    return BackupJob(writeSource(name, bytes), (targetFolder.isEmpty() ? backup : targetFolder) + QLatin1Char('/') + name,
                     std::nullopt, std::nullopt, bytes.size());
}

QByteArray BackupQueueTest::journalText() const
{
    return contents(journal);
}

QList<BackupJob> BackupQueueTest::journalJobs() const
{
    return BackupJournal::parse(journalText()).jobs;
}

// Lines without the "drive" key, which decode to jobs that have no drive. The leading "+" and tab
// mark an addition.
QByteArray BackupQueueTest::olderLines(const QList<BackupJob> &jobs)
{
    QByteArray lines;
    for (const BackupJob &job : jobs) {
        QJsonObject line = job.toJson();
        line.remove(QStringLiteral("drive"));
        lines += "+\t" + QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    }
    return lines;
}

// A missing file reads as empty, so journalJobs then returns no jobs.
QByteArray BackupQueueTest::contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BackupQueueTest::write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

// Gives 64 lower-case hex digits.
QString BackupQueueTest::digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

BackupQueue::Options BackupQueueTest::shortOptions()
{
    BackupQueue::Options options;
    options.spaceWatchInterval = std::chrono::milliseconds(50);
    options.changedDelay = std::chrono::milliseconds(20);
    return options;
}

QString testDriveLocation()
{
    // Resolves symbolic links, since the temporary folder may be reached through one.
    return QFileInfo(QDir::tempPath()).canonicalFilePath();
}

AbsentDrive::AbsentDrive()
    : m_path(testDriveLocation() + QStringLiteral("/kv-absent-") + QUuid::createUuid().toString(QUuid::Id128).left(8))
{
    Volumes &volumes = Volumes::shared();
    // Starts from the current mounts, so the other drives stay visible while this one is added.
    // The drive must be remembered while it is in the list; going back to the real mounts then
    // unplugs it.
    QList<MountTable::Entry> plugged = volumes.mounts();
    plugged.append(fakeMount(m_path, QStringLiteral("exfat")));
    volumes.setFakeMounts(plugged);
    volumes.rememberDriveOf(m_path + QStringLiteral("/Backups"));
    volumes.useRealMounts();
}

AbsentDrive::~AbsentDrive()
{
    // Clears anything a test left at the mount point; a folder that was never created is no error.
    QDir(m_path).removeRecursively();
}

QString AbsentDrive::name() const
{
    // The last part of the path, such as "kv-absent-1a2b3c4d".
    return QFileInfo(m_path).fileName();
}
