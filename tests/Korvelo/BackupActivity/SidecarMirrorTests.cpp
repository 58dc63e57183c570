/*
 * Checks how sidecar writes and catch-ups turn into jobs of the shared backup queue. The fixture
 * holds that queue, so jobs stay unrun and a test can look them up by their target path. A single
 * write goes through sidecarWritten; a list of photos goes through candidates and then
 * catchUpJobs, which returns the jobs, or catchUp, which queues them. Failures come back as
 * sentences in a shared list, since they may arrive after the call has returned.
 */
#include "Korvelo/BackupActivity/SidecarMirror.h"

#include "KorveloCore/Photos/Photo.h"
#include "tests/Korvelo/BackupActivity/ProjectBackupFixture.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

class SidecarMirrorTest : public ProjectBackupTest
{
protected:
    void SetUp() override
    {
        ProjectBackupTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves just that function and this one still runs
        // on, so the queue may be null here.
        if (queue)
            queue->hold(); // jobs stay pending, where the test can see them
    }
    void TearDown() override
    {
        // Undoes the hold of SetUp while the base class still has the queue.
        if (queue)
            queue->release();
        ProjectBackupTest::TearDown();
    }
    QString inProject(const QString &name) const { return project.folder + u'/' + name; }
    // Dereferences the optional backup path, so the project must have a backup folder.
    QString inBackup(const QString &name) const { return *project.backupPath + u'/' + name; }
    static void setModified(const QString &path, const QDateTime &at)
    {
        // A file time can be set on an open file alone. ReadWrite keeps the contents, where
        // WriteOnly would empty the file and spoil the sizes checked later.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(at, QFileDevice::FileModificationTime));
    }
    static QStringList targets(const QList<BackupJob> &jobs)
    {
        QStringList result;
        for (const BackupJob &job : jobs)
            result << job.target;
        return result;
    }

    // Held apart from the test: a failure is told on the main thread, which may be after it.
    std::shared_ptr<QStringList> reported = std::make_shared<QStringList>();
    // Refers into the list above and onFailure copies its pointer, so reported must stay declared
    // before both: members are initialised in that order. The handler's own copy keeps the list
    // alive for a failure told after the fixture is gone.
    QStringList &failures = *reported;
    ProjectBackup::FailureHandler onFailure = [reported = reported](const QString &sentence) { *reported << sentence; };
};

TEST_F(SidecarMirrorTest, AWrittenSidecarIsQueuedForTheBackupOfItsOwnProject)
{
    const Project other = addProject(QStringLiteral("Second Wedding"));
    write(inProject(QStringLiteral("RAWS/Day 1/A.XMP")), "<x:xmpmeta/>");
    write(other.folder + QStringLiteral("/RAWS/B.XMP"), "<x:xmpmeta/>");
    write(dir.filePath(QStringLiteral("Loose/C.XMP")), "<x:xmpmeta/>");

    SidecarMirror::sidecarWritten(inProject(QStringLiteral("RAWS/Day 1/A.XMP")), onFailure);
    SidecarMirror::sidecarWritten(other.folder + QStringLiteral("/RAWS/B.XMP"), onFailure);
    SidecarMirror::sidecarWritten(dir.filePath(QStringLiteral("Loose/C.XMP")), onFailure);

    EXPECT_TRUE(queue->hasJob(inBackup(QStringLiteral("RAWS/Day 1/A.XMP"))));
    EXPECT_TRUE(queue->hasJob(*other.backupPath + QStringLiteral("/RAWS/B.XMP")));
    EXPECT_EQ(queue->waiting().files, 0) << "sidecars are changes, not photos";
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(SidecarMirrorTest, AWrittenSidecarWaitsWhileTheBackupDriveIsAway)
{
    // Unmounted before the write, so the drive is already away when the job is made. A written
    // sidecar is queued all the same, unlike a catch-up, which yields no jobs until the drive is
    // back.
    ASSERT_TRUE(drive.unmount());
    write(inProject(QStringLiteral("A.XMP")), "<x:xmpmeta/>");
    SidecarMirror::sidecarWritten(inProject(QStringLiteral("A.XMP")), onFailure);
    EXPECT_TRUE(queue->hasJob(inBackup(QStringLiteral("A.XMP"))));
}

TEST_F(SidecarMirrorTest, CatchUpQueuesWhatTheBackupLacksOrHoldsOlder)
{
    const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const char *name : {"Missing.XMP", "Older.XMP", "Same.XMP", "Newer.XMP", "Shot.JPG", "Raw.CR3", "Notes.txt"})
        write(inProject(QString::fromLatin1(name)), "new");
    for (const char *name : {"Older.XMP", "Same.XMP", "Newer.XMP"}) {
        write(inBackup(QString::fromLatin1(name)), "old");
        setModified(inProject(QString::fromLatin1(name)), then);
    }
    // The three pairs differ by a minute or not at all: a backup 60 seconds older is queued, an
    // equal or newer one isn't. Both sides hold three bytes, so size can't tell them apart, and
    // Same.XMP is left alone although its contents differ.
    setModified(inBackup(QStringLiteral("Older.XMP")), then.addSecs(-60));
    setModified(inBackup(QStringLiteral("Same.XMP")), then);
    setModified(inBackup(QStringLiteral("Newer.XMP")), then.addSecs(60));

    QList<Photo> photos;
    for (const char *stem : {"Missing", "Older", "Same", "Newer", "Unwritten"}) {
        const QString name = inProject(QString::fromLatin1(stem));
        photos.append(Photo(name + QStringLiteral(".CR3"), name + QStringLiteral(".XMP")));
    }
    photos.append(Photo(inProject(QStringLiteral("Shot.JPG"))));
    photos.append(Photo(inProject(QStringLiteral("Notes.txt"))));
    photos.append(Photo(dir.filePath(QStringLiteral("Loose/Outside.JPG"))));
    const QStringList candidates = SidecarMirror::candidates(photos);
    // Unwritten.XMP and Outside.JPG count although neither is on disk; Notes.txt gives no
    // candidate. That makes 5 + 2 = 7, with Shot.JPG at index 5.
    EXPECT_EQ(candidates.size(), 7); // five sidecars, then the two JPEG-family files
    EXPECT_EQ(candidates[5], inProject(QStringLiteral("Shot.JPG")));

    const QList<BackupJob> jobs = SidecarMirror::catchUpJobs(candidates);
    // Of the seven, Same and Newer are up to date, Unwritten has no file to copy and Outside.JPG
    // lies in no project, which leaves three, in candidate order.
    EXPECT_EQ(targets(jobs), (QStringList{inBackup(QStringLiteral("Missing.XMP")), inBackup(QStringLiteral("Older.XMP")),
                                          inBackup(QStringLiteral("Shot.JPG"))}));
    for (const BackupJob &job : jobs) {
        EXPECT_FALSE(job.hash);
        EXPECT_EQ(job.size, 3);
    }

    SidecarMirror::catchUp(candidates, onFailure);
    // The jobs may be queued after catchUp returns. Waiting for the last of them first gives the
    // check on Newer.XMP its meaning, as before that its absence would prove nothing.
    EXPECT_TRUE(Wait::until([&] { return queue->hasJob(inBackup(QStringLiteral("Shot.JPG"))); }));
    EXPECT_TRUE(queue->hasJob(inBackup(QStringLiteral("Missing.XMP"))));
    EXPECT_FALSE(queue->hasJob(inBackup(QStringLiteral("Newer.XMP"))));
}

TEST_F(SidecarMirrorTest, CatchUpQueuesNothingWhileTheBackupDriveIsAway)
{
    write(inProject(QStringLiteral("A.XMP")), "new");
    ASSERT_TRUE(drive.unmount());
    EXPECT_TRUE(SidecarMirror::catchUpJobs({inProject(QStringLiteral("A.XMP"))}).isEmpty());
    ASSERT_TRUE(drive.mountAgain());
    EXPECT_EQ(SidecarMirror::catchUpJobs({inProject(QStringLiteral("A.XMP"))}).size(), 1);
}

TEST_F(SidecarMirrorTest, AJournalThatRefusesTheJobIsToldToTheCaller)
{
    // A journal whose folder is a file can never be written.
    write(dir.filePath(QStringLiteral("blocked")), "a file, not a folder");
    // TearDown releases whichever queue the member holds by then, so the first one has to be
    // released before it is replaced.
    queue->release();
    queue = BackupQueue::create(dir.filePath(QStringLiteral("blocked/Pending backups.txt")));
    queue->hold();
    // sidecarWritten takes no queue, so the new one must be made the shared one to be reached.
    BackupQueue::setShared(queue);
    write(inProject(QStringLiteral("A.XMP")), "<x:xmpmeta/>");
    SidecarMirror::sidecarWritten(inProject(QStringLiteral("A.XMP")), onFailure);
    ASSERT_TRUE(Wait::until([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Pending backups.txt"))) << failures[0].toStdString();
}

} // namespace
