/*
 * Checks what follow does to the backup once a photo's files have been moved or copied. The name
 * tests cover its helpers: kindKey gives files of one kind the same key, and filesNamedLike
 * gathers the files that share a photo's stem. The fixture tests write three files to both project
 * and backup, hold the queue, create the new files through makeNew and then call follow. They
 * judge the outcome by the backup folder and by the jobs in the held queue, so the hold has to
 * come before follow.
 */
#include "Korvelo/BackupActivity/BackupFollowUp.h"

#include "Platform/Desktop/Notifications.h"
#include "tests/Korvelo/BackupActivity/ProjectBackupFixture.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

TEST(BackupFollowUpNames, KindKeysPairFilesOfOneKind)
{
    // The key is the lower-cased extension, except that a sidecar named after a whole file takes
    // that file's key: IMG_0412.CR3.xmp gives cr3, while IMG_0412.xmp gives xmp. A leading dot
    // starts no extension, so .hidden gives an empty key.
    const QList<std::pair<const char *, const char *>> cases = {
        {"IMG_0412.CR3", "cr3"}, {"IMG_0412.CR3.xmp", "cr3"}, {"IMG_0412.xmp", "xmp"},
        {"IMG_0412", ""},        {".hidden", ""},              {"a..JPG", "jpg"},
    };
    for (const auto &[name, key] : cases)
        EXPECT_EQ(BackupFollowUp::kindKey(QString::fromLatin1(name)), QString::fromLatin1(key)) << name;
}

TEST(BackupFollowUpNames, FilesNamedLikeAPhotoAreItsOwn)
{
    QTemporaryDir dir;
    // The last four are near misses: a longer stem, a hidden file, a stem in the other case and a
    // temporary name that merely contains A.CR3.
    for (const char *name : {"A.CR3", "A.xmp", "A.JPG", "A.CR3.xmp", "AB.CR3", ".A.xmp", "a.xmp", ".kv-A.CR3.tmp"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    QStringList found = BackupFollowUp::filesNamedLike(dir.filePath(QStringLiteral("A.CR3")));
    // Sorted so the comparison doesn't depend on listing order; capitals sort before small
    // letters, which puts A.xmp last.
    found.sort();
    QStringList expected;
    for (const char *name : {"A.CR3", "A.CR3.xmp", "A.JPG", "A.xmp"})
        expected << dir.filePath(QString::fromLatin1(name));
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(BackupFollowUp::filesNamedLike(dir.filePath(QStringLiteral("gone/A.CR3"))).isEmpty());
}

// A photo moved or copied from "Day 1" to "Day 2" under a new stem, its backup copies
// in place.
class BackupFollowUpTest : public ProjectBackupTest
{
protected:
    void SetUp() override
    {
        ProjectBackupTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one still runs on,
        // with no queue.
        if (!queue)
            return;
        // Held so that jobs stay in the queue for hasJob and waiting to see.
        queue->hold();
        for (const char *name : {"A.CR3", "A.xmp", "A.JPG"}) {
            const QString file = QStringLiteral("Day 1/") + QString::fromLatin1(name);
            // The bytes carry the old name, so a file found later as B.CR3 can be traced to A.CR3.
            write(inProject(file), QByteArray("old ") + name);
            write(inBackup(file), QByteArray("old ") + name);
            old << inProject(file);
        }
    }
    void TearDown() override
    {
        // Must precede the base TearDown, which waits for the queue to become idle.
        if (queue)
            queue->release();
        ProjectBackupTest::TearDown();
    }
    // The new files, made as the copy or move run leaves them.
    QStringList makeNew(const QString &folder, bool moved)
    {
        for (const QString &file : old) {
            // Replaces each capital A in the file name, so a fixture name such as A.ARW would turn
            // into B.BRW.
            const QString target = inProject(folder + u'/' + QFileInfo(file).fileName().replace(u'A', u'B'));
            // Neither rename nor copy creates the target's folder.
            QDir().mkpath(QFileInfo(target).path());
            EXPECT_TRUE(moved ? QFile::rename(file, target) : QFile::copy(file, target));
        }
        // This list comes from a folder listing, so its order need not match that of old.
        return BackupFollowUp::filesNamedLike(inProject(folder + QStringLiteral("/B.CR3")));
    }
    QString inProject(const QString &name) const { return project.folder + u'/' + name; }
    QString inBackup(const QString &name) const { return *project.backupPath + u'/' + name; }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Project paths before the move or copy; after a move nothing exists there any more.
    QStringList old;
    QStringList failures;
    ProjectBackup::FailureHandler onFailure = [this](const QString &sentence) { failures << sentence; };
};

TEST_F(BackupFollowUpTest, AMoveWithTheBackupMountedMovesTheBackupCopiesAndQueuesNothing)
{
    BackupFollowUp::follow(old, makeNew(QStringLiteral("Day 2"), true), true, onFailure);
    for (const char *name : {"CR3", "xmp", "JPG"}) {
        const QString suffix = QString::fromLatin1(name);
        // Project and backup hold equal bytes, so contents alone can't tell a moved backup from a
        // fresh copy. The vanished old file and the absent job settle it.
        EXPECT_EQ(contents(inBackup(QStringLiteral("Day 2/B.") + suffix)), QByteArray("old A.") + name);
        EXPECT_FALSE(QFile::exists(inBackup(QStringLiteral("Day 1/A.") + suffix)));
        EXPECT_FALSE(queue->hasJob(inBackup(QStringLiteral("Day 2/B.") + suffix)));
    }
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(BackupFollowUpTest, AMoveWhileTheBackupIsAwayQueuesCopiesSidecarsUnhashed)
{
    ASSERT_TRUE(drive.unmount());
    QObject context;
    QList<BackupJob> added;
    // Observing starts before follow so that no notice is missed; the jobs add up whether they
    // come in one notice or several.
    Notifications::center().observe(BackupQueue::jobsAdded, &context, [&](const Notification &notice) {
        added += notice.userInfo.value(QStringLiteral("jobs")).value<QList<BackupJob>>();
    }, Notifications::Delivery::MainThread);
    BackupFollowUp::follow(old, makeNew(QStringLiteral("Day 2"), true), true, onFailure);
    // An assertion, because the loop below would pass without checking anything on an empty list.
    ASSERT_TRUE(Wait::until([&] { return added.size() == 3; }));
    for (const BackupJob &job : added) {
        EXPECT_TRUE(job.target.startsWith(inBackup(QStringLiteral("Day 2/B."))));
        EXPECT_EQ(job.hash.has_value(), !job.target.endsWith(u".xmp")) << job.target.toStdString();
        if (job.hash) {
            EXPECT_EQ(*job.hash, sha256(contents(job.source)));
        }
    }
}

TEST_F(BackupFollowUpTest, ACopyQueuesCopiesAndLeavesTheOldBackupAlone)
{
    BackupFollowUp::follow(old, makeNew(QStringLiteral("Day 2"), false), false, onFailure);
    for (const char *name : {"CR3", "xmp", "JPG"}) {
        const QString suffix = QString::fromLatin1(name);
        EXPECT_TRUE(queue->hasJob(inBackup(QStringLiteral("Day 2/B.") + suffix)));
        EXPECT_TRUE(QFile::exists(inBackup(QStringLiteral("Day 1/A.") + suffix)));
    }
    // The sidecar has a job too, as the loop showed, but waiting leaves it out of this count:
    // three jobs, two files.
    EXPECT_EQ(queue->waiting().files, 2) << "the RAW and the JPEG are photo jobs";
}

TEST_F(BackupFollowUpTest, AFileAlreadyInTheBackupOrOutsideTheProjectIsLeftAlone)
{
    // Occupies the new backup name before the move, so the old copy of the CR3 has nowhere to go
    // and must stay under Day 1.
    write(inBackup(QStringLiteral("Day 2/B.CR3")), "already there");
    BackupFollowUp::follow(old, makeNew(QStringLiteral("Day 2"), true), true, onFailure);
    EXPECT_EQ(contents(inBackup(QStringLiteral("Day 2/B.CR3"))), QByteArray("already there"));
    EXPECT_TRUE(QFile::exists(inBackup(QStringLiteral("Day 1/A.CR3"))));
    EXPECT_FALSE(queue->hasJob(inBackup(QStringLiteral("Day 2/B.CR3"))));

    // A sibling of the project folder, since both lie directly under dir.
    const QString outside = dir.filePath(QStringLiteral("Elsewhere/B.CR3"));
    write(outside, "raw");
    BackupFollowUp::follow(old, {inProject(QStringLiteral("Day 2/B.CR3")), outside}, false, onFailure);
    // Zero also covers the first call: with the drive mounted, the JPEG's backup was moved rather
    // than queued.
    EXPECT_EQ(queue->waiting().files, 0) << "no photo queued, neither inside nor outside the project";
}

} // namespace
