/*
 * Sets up a project in a temporary folder with its backup on a separate test drive, and a shared
 * queue for the code under test. SetUp skips when the drive isn't mounted, before it creates the
 * queue, so code that runs after a skip must check queue for null. The jobDone observer counts
 * finished jobs for waitForDone.
 */
#include "tests/Korvelo/BackupActivity/ProjectBackupFixture.h"

#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/Wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void ProjectBackupTest::SetUp()
{
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    project = addProject(QStringLiteral("Garden Party"));
    queue = BackupQueue::create(dir.filePath(QStringLiteral("support/Pending backups.txt")));
    // Code that asks for the shared queue now gets this test's own, whose file lies in the
    // temporary folder.
    BackupQueue::setShared(queue);
    Notifications::center().observe(BackupQueue::jobDone, &m_context, [this](const Notification &) { ++done; },
                                    Notifications::Delivery::MainThread);
}

void ProjectBackupTest::TearDown()
{
    // Null after a skipped SetUp, as TearDown still runs then.
    if (queue)
        queue->waitUntilIdle();
}

Project ProjectBackupTest::addProject(const QString &name)
{
    Project added;
    added.name = name;
    added.firstDay = QDateTime::currentDateTimeUtc();
    added.rawsAndFinals = true;
    added.folder = dir.filePath(name);
    added.backupPath = drive.filePath(name);
    EXPECT_TRUE(QDir().mkpath(added.folder));
    EXPECT_TRUE(QDir().mkpath(*added.backupPath));
    added.save();
    ProjectStore::add(added);
    // Comes after mkpath, so the backup folder already exists on the drive.
    Volumes::shared().rememberDriveOf(*added.backupPath);
    return added;
}

void ProjectBackupTest::write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString ProjectBackupTest::sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool ProjectBackupTest::waitForDone(int count)
{
    // The count runs from SetUp and isn't reset here, so a second wait has to ask for the total:
    // 2, then 5 for three more.
    return Wait::until([&] { return done >= count; });
}
