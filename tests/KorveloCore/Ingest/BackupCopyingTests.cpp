// The copy of each job and what its outcome does to the queue.
#include "tests/KorveloCore/Ingest/BackupQueueFixture.h"
#include "tests/KorveloCore/Ingest/BackupTestPrinting.h"
#include "tests/support/Inodes.h"

#include "KorveloCore/Ingest/Backup/BackupCopy.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using BackupCopying = BackupQueueTest;

using Inodes::inode;

// Lists hidden files too, so that a temporary left beside a copy shows up in a comparison. The
// order is by name, which lets callers compare with a fixed list.
QStringList visibleFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A pipe standing in for a source file: a copy that opens it waits there until the test
// feeds it, so the test decides when that copy goes on.
class GatedSource
{
public:
    explicit GatedSource(QString path)
        : m_path(std::move(path))
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        // An EXPECT, since an ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(::mkfifo(QFile::encodeName(m_path).constData(), 0644), 0) << qPrintable(m_path);
    }

    // Never leaves a copy waiting at the pipe: a copy blocked in opening it is let through
    // to an empty read, and one that comes later finds no file.
    ~GatedSource()
    {
        const QByteArray name = QFile::encodeName(m_path);
        // Opening for reading and writing does not wait for a partner on Linux, and it supplies
        // the writer a blocked copy is waiting for. The name is removed before the descriptor is
        // closed, so no other copy can open the pipe in between and wait for good. If the name has
        // meanwhile been given to a plain file, the same steps simply delete that file.
        const int opened = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ::unlink(name.constData());
        if (opened >= 0)
            ::close(opened);
    }

    const QString &path() const { return m_path; }

    // Waits for a copy to open the pipe, runs `meanwhile`, then gives the copy `bytes` and
    // their end.
    void feed(const QByteArray &bytes, const std::function<void()> &meanwhile = {}) const
    {
        // Without O_NONBLOCK this open returns only when a reader has the pipe open, which is the
        // signal that the copy has begun.
        const int pipe = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(pipe, 0) << qPrintable(m_path);
        // The copy holds the pipe open but has no bytes and no end of file yet, so whatever runs
        // here happens in the middle of it.
        if (meanwhile)
            meanwhile();
        EXPECT_EQ(::write(pipe, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(pipe);
    }

private:
    QString m_path;
};

// The ids of the copies a queue handed to its workers, in that order.
class StartedCopies
{
public:
    void record(const BackupJob &job)
    {
        // The queue calls this through its copyStarting hook while the test may be reading the
        // list, so both sides take the lock.
        const std::scoped_lock lock(m_lock);
        m_ids.append(job.id);
    }

    QList<QUuid> ids() const
    {
        const std::scoped_lock lock(m_lock);
        // Hands out a copy made under the lock, which later additions do not touch.
        return m_ids;
    }

private:
    mutable std::mutex m_lock;
    QList<QUuid> m_ids;
};

} // namespace

TEST_F(BackupCopying, HashedJobIsCopiedVerifiedAndStruckFromTheJournal)
{
    makeQueue();
    const BackupJob job = hashedJob(QStringLiteral("Day 1/IMG_0001.CR3"), QByteArray(300'000, 'r'));
    queue->add({job});
    settle();

    // The digest is computed from the target as it lies on disk, not taken from the job or its
    // notice.
    EXPECT_EQ(VerifiedCopy::hashFromDisk(job.target), *job.hash);
    EXPECT_TRUE(journalJobs().isEmpty());
    // Finished jobs are struck by a further line rather than by removing the first, so one job
    // leaves two lines behind.
    EXPECT_EQ(journalText().count('\n'), 2) << "one addition, one removal";
    // Stops the test here if there is no notice, because first() on an empty list is not allowed.
    ASSERT_EQ(notices.named(BackupQueue::jobDone).size(), 1);
    EXPECT_FALSE(notices.named(BackupQueue::jobDone).first().userInfo.contains(QStringLiteral("error")));
    const BackupQueue::DriveState state = queue->state(backup);
    EXPECT_TRUE(state.upToDate());
    EXPECT_TRUE(state.lastBackedUp.has_value());
    EXPECT_EQ(queue->drivesInUse(), QStringList{QStringLiteral("/")});
    EXPECT_EQ(visibleFiles(backup + QStringLiteral("/Day 1")), QStringList{QStringLiteral("IMG_0001.CR3")});
}

TEST_F(BackupCopying, ExistingTargetIsAcceptedWhenSameAndNeverOverwrittenWhenNot)
{
    makeQueue();
    const BackupJob same = hashedJob(QStringLiteral("same.jpg"), "photo");
    const BackupJob other = hashedJob(QStringLiteral("other.jpg"), "photo");
    QDir().mkpath(backup);
    write(same.target, "photo");
    write(other.target, "someone else's photo");
    // Equal content alone would not show whether the file was left alone or replaced by an
    // identical copy. A copy moved into place would bring a new inode.
    const ino_t before = inode(same.target);

    queue->add({same, other});
    settle();
    EXPECT_EQ(inode(same.target), before) << "a target with the same content was copied again";
    EXPECT_EQ(contents(other.target), "someone else's photo");
    // The accepted job is struck although nothing was copied for it, while the refused one stays
    // in the journal and counts as failed.
    EXPECT_EQ(journalJobs(), QList<BackupJob>{other});
    EXPECT_EQ(queue->failedCount(), 1);
    const QList<Notification> done = notices.named(BackupQueue::jobDone);
    ASSERT_EQ(done.size(), 2);
    // The two jobs may finish in either order, so the failure is found by its error and not by its
    // position.
    const Notification &failure = done.first().userInfo.contains(QStringLiteral("error")) ? done.first() : done.last();
    EXPECT_EQ(failure.userInfo.value(QStringLiteral("error")).toString(), other.target + QStringLiteral(" already exists, so it was left alone."));

    // A failed job is not tried again until a retry, and a retry fails the same way.
    queue->schedule(false);
    // The count stays at the two notices from before; the retry below brings the third.
    settle();
    EXPECT_EQ(notices.named(BackupQueue::jobDone).size(), 2);
    queue->schedule(true);
    settle();
    EXPECT_EQ(notices.named(BackupQueue::jobDone).size(), 3);
    EXPECT_EQ(contents(other.target), "someone else's photo");
}

TEST_F(BackupCopying, SidecarReplacesTheOlderBackupWholeKeepingItsTimes)
{
    makeQueue();
    const BackupJob job = mirrorJob(QStringLiteral("IMG_0001.xmp"), "<x:xmpmeta rating=5/>");
    // Gives the source permissions that a newly created file would not normally have, so that the
    // comparison further down means something.
    QFile::setPermissions(job.source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QFile source(job.source);
    // The file has to be open for its time to be set.
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    const QDateTime written = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    source.setFileTime(written, QFileDevice::FileModificationTime);
    source.close();
    QDir().mkpath(backup);
    // Longer than the new text, so writing over it in place without shortening the file would
    // leave a tail of the old.
    write(job.target, "<x:xmpmeta rating=1/> and a longer old text");

    queue->add({job});
    settle();
    EXPECT_EQ(contents(job.target), "<x:xmpmeta rating=5/>");
    EXPECT_EQ(QFileInfo(job.target).lastModified(), written);
    // The mask keeps the user, group and other bits and drops Qt's separate owner bits, which lie
    // above it.
    EXPECT_EQ(QFileInfo(job.target).permissions() & 0x0777, QFileInfo(job.source).permissions() & 0x0777);
    EXPECT_EQ(visibleFiles(backup), QStringList{QStringLiteral("IMG_0001.xmp")}) << "a temporary was left";
    EXPECT_TRUE(journalJobs().isEmpty());
}

TEST_F(BackupCopying, CopyLeftoversOfACrashGoFromTheFolderBeforeItsFirstCopy)
{
    makeQueue();
    const BackupJob job = hashedJob(QStringLiteral("Day 2/IMG_0001.CR3"), QByteArray(300'000, 'r'));
    const QString folder = backup + QStringLiteral("/Day 2");
    // Both kinds of unfinished copy go, although neither belongs to the file being copied now. The
    // two names in the next list carry other prefixes and must survive, since they are not
    // leftovers of a copy.
    const QStringList left{".kv-partial-5e1d-IMG_0001.CR3", ".kv-mirror-IMG_0002.xmp"};
    const QStringList kept{".kv-meta-2c4f-IMG_0003.JPG", ".kv-replaced-2c4f-IMG_0004.CR3"};
    QDir().mkpath(folder);
    for (const QString &name : left + kept)
        write(folder + '/' + name, "a whole photo");

    queue->add({job});
    settle();
    QStringList expected = kept + QStringList{QStringLiteral("IMG_0001.CR3")};
    // Needed to match visibleFiles(), which lists by name.
    expected.sort();
    EXPECT_EQ(visibleFiles(folder), expected);
}

TEST_F(BackupCopying, SidecarsWithNamesAtTheLengthLimitAreBackedUp)
{
    makeQueue();
    const QString ascii = QString(251, QLatin1Char('a')) + QStringLiteral(".xmp");   // 255 bytes
    const QString accented = QString(125, QChar(0xE9)) + QStringLiteral(".xmp");      // 254 bytes
    // é takes two bytes in UTF-8, so this name has 124 × 2 + 1 + 4 = 253 bytes and shares its
    // first 248 with the one above. A temporary's name cannot just add a prefix to the target's,
    // as it would pass the 255-byte limit. One shortened to fit must not cut a character in half,
    // nor be the same for these two.
    const QString accentedTwin = QString(124, QChar(0xE9)) + QStringLiteral("e.xmp"); // same start
    const QList<BackupJob> jobs{mirrorJob(ascii, "ascii"), mirrorJob(accented, "accented"),
                                mirrorJob(accentedTwin, "twin")};

    queue->add(jobs);
    settle();
    EXPECT_EQ(contents(jobs[0].target), "ascii");
    EXPECT_EQ(contents(jobs[1].target), "accented");
    EXPECT_EQ(contents(jobs[2].target), "twin");
    EXPECT_EQ(QDir(backup).entryList(QDir::Files | QDir::Hidden).size(), 3) << "a temporary was left";
    EXPECT_TRUE(journalJobs().isEmpty());
}

TEST_F(BackupCopying, JobWhoseSourceVanishedIsLetGoWithItsError)
{
    // The queue is held so that the source is gone before its copy can start; otherwise the job
    // might succeed first.
    makeQueue()->hold();
    const BackupJob job = mirrorJob(QStringLiteral("deleted.xmp"), "x");
    queue->add({job});
    QFile::remove(job.source);
    queue->release();
    settle();

    EXPECT_TRUE(journalJobs().isEmpty());
    // With no source left a retry could not succeed, so the job is dropped and not counted as
    // failed. The drive then has nothing outstanding, but no time of a last backup either, because
    // nothing was copied.
    EXPECT_EQ(queue->failedCount(), 0);
    EXPECT_TRUE(queue->state(backup).upToDate());
    ASSERT_EQ(notices.named(BackupQueue::jobDone).size(), 1);
    EXPECT_TRUE(notices.named(BackupQueue::jobDone).first().userInfo.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("Couldn't read deleted.xmp")));
    EXPECT_FALSE(queue->state(backup).lastBackedUp.has_value());
}

TEST_F(BackupCopying, PrimaryRewrittenAfterTheJobWasMadeIsBackedUpAsItIsNow)
{
    // Both jobs must keep the digest of the first content while their sources change, so no copy
    // may start before release().
    makeQueue()->hold();
    const BackupJob fresh = hashedJob(QStringLiteral("fresh.jpg"), "as shot");
    const BackupJob copied = hashedJob(QStringLiteral("copied.jpg"), "as shot, too");
    queue->add({fresh, copied});
    // The program writes metadata into both primaries; one was already backed up in its
    // new form by an attempt whose removal line never reached the journal.
    write(fresh.source, "as shot + embedded rating");
    write(copied.source, "as shot, too + embedded rating");
    QDir().mkpath(backup);
    // This target matches the source as it is now but not the digest in the job. Judged by the job
    // alone it would be refused as a different file, as in the test of existing targets.
    write(copied.target, "as shot, too + embedded rating");
    queue->release();
    settle();

    EXPECT_EQ(contents(fresh.target), "as shot + embedded rating");
    EXPECT_EQ(contents(copied.target), "as shot, too + embedded rating");
    EXPECT_TRUE(journalJobs().isEmpty());
    EXPECT_EQ(queue->failedCount(), 0);
    for (const Notification &done : notices.named(BackupQueue::jobDone)) {
        EXPECT_FALSE(done.userInfo.contains(QStringLiteral("error")));
        // The job in the notice is not the one that was added: its hash has been brought up to the
        // new content.
        const BackupJob job = done.userInfo.value(QStringLiteral("job")).value<BackupJob>();
        EXPECT_EQ(*job.hash, VerifiedCopy::hashFromDisk(job.target)) << "the notice carries the digest of what was backed up";
    }
}

TEST_F(BackupCopying, NewerSidecarForATargetBeingCopiedEndsUpAsTheBackup)
{
    makeQueue();
    // Large enough that the older copy is likely still running when the newer job arrives. That
    // depends on timing, hence the five rounds.
    const QByteArray large(6'000'000, 'o');  // a photo-sized job without hash
    const BackupJob older = mirrorJob(QStringLiteral("a.tif"), large);
    const QString newerSource = writeSource(QStringLiteral("a-newer.tif"), "newer");
    for (int round = 0; round < 5; ++round) {
        const BackupJob newer(newerSource, older.target, std::nullopt, std::nullopt, 5);
        BackupJob again = older;
        // Copying a job copies its id as well, so each round gives the older one a new id to be a
        // job of its own.
        again.id = QUuid::createUuid();
        queue->add({again});
        // Added second and in a separate call: what has to win is the later job, whatever the
        // state of the earlier one. From the second round on, the older job starts against a
        // target that already holds the newer text.
        queue->add({newer});
        settle();
        ASSERT_EQ(contents(older.target), "newer") << "round " << round;
    }
    EXPECT_TRUE(journalJobs().isEmpty());
}

TEST_F(BackupCopying, PulledDriveNeverGetsItsFoldersOrCopyOnTheSystemDisk)
{
    // A drive's mount point left behind as a plain folder, and one that is gone.
    AbsentDrive stale;
    if (!QDir().mkpath(stale.path()))
        GTEST_SKIP() << "cannot create folders in " << qPrintable(testDriveLocation());
    AbsentDrive gone;
    // A drive the queue counted its job under while it was mounted, never remembered:
    // once pulled, its folder is on the system disk again.
    const QString pulled = dir.filePath(QStringLiteral("pulled"));
    QDir().mkpath(pulled);
    const QString source = writeSource(QStringLiteral("a.jpg"), "photo");
    // A target in a subfolder tempts the copy to create folders, and one directly in the drive's
    // root needs none, so both are tried.
    const std::pair<QString, QString> targets[] = {
        {stale.path() + QStringLiteral("/Shoot/a.jpg"), stale.path()},
        {stale.path() + QStringLiteral("/a.jpg"), stale.path()},
        {gone.path() + QStringLiteral("/Shoot/a.jpg"), gone.path()},
        {pulled + QStringLiteral("/Shoot/a.jpg"), pulled},
    };
    for (const auto &[target, drive] : targets) {
        SCOPED_TRACE(qPrintable(target));
        // Jobs with and without a digest are both run, which makes eight attempts for the four
        // targets.
        for (std::optional<QString> hash : {std::optional<QString>(digest("photo")), std::optional<QString>()}) {
            BackupJob job(source, target, hash, std::nullopt, 5);
            try {
                BackupCopy::run(job, Drive{drive, false, std::nullopt, std::nullopt, std::nullopt}, drive);
                ADD_FAILURE() << "copied to a drive that is not there";
            } catch (const VerifiedCopy::Failure &failure) {
                // The error must name the missing device. A plain "no such file" would not tell an
                // absent drive from a vanished source.
                EXPECT_EQ(failure.error(), ENODEV);
            }
        }
    }
    EXPECT_TRUE(visibleFiles(stale.path()).isEmpty());
    // visibleFiles() lists files alone, so a "Shoot" folder created on the way to a failure has to
    // be looked for separately.
    EXPECT_TRUE(QDir(stale.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(gone.path()));
    EXPECT_TRUE(QDir(pulled).isEmpty());
}

TEST_F(BackupCopying, CopyToATargetBeingWrittenStartsOnlyWhenThatCopyHasFinished)
{
    // Shared with the queue, which may still start copies while the test ends.
    const auto started = std::make_shared<StartedCopies>();
    // Set before makeQueue(), so the hook is in place before any job can start.
    options.copyStarting = [started](const BackupJob &job) { started->record(job); };
    makeQueue()->hold();
    // Declared in the test body, so it goes before the fixture's queue does. If an assertion ends
    // the test early, a copy still waiting at the pipe is released first.
    const GatedSource gate(sources + QStringLiteral("/gated/a.jpg"));
    const BackupJob older(gate.path(), backup + QStringLiteral("/a.jpg"), digest("photo"), std::nullopt, 5);
    const BackupJob newer = hashedJob(QStringLiteral("a.jpg"), "photo");
    queue->add({older, newer});
    queue->release();
    // The older copy cannot have finished, since nothing has been fed to its pipe. A second id
    // here would therefore mean two copies under way at once, and not a quick first one.
    ASSERT_EQ(started->ids(), QList<QUuid>{older.id}) << "two copies to one target were let run at once";

    gate.feed("photo");
    settle();
    EXPECT_EQ(started->ids(), (QList<QUuid>{older.id, newer.id}));
    const QList<Notification> done = notices.named(BackupQueue::jobDone);
    ASSERT_EQ(done.size(), 2);
    // A notice without an error yields an empty string here. The newer job also succeeds, because
    // it finds the target already holding its content.
    for (const Notification &notice : done)
        EXPECT_EQ(notice.userInfo.value(QStringLiteral("error")).toString(), QString());
    EXPECT_EQ(contents(newer.target), "photo");
    EXPECT_TRUE(journalJobs().isEmpty());
}

TEST_F(BackupCopying, CopyOfASourceSavedAgainMeanwhileIsDeletedAndTheJobKept)
{
    makeQueue();
    const GatedSource gate(sources + QStringLiteral("/a.jpg"));
    // Three contents are in play: the job's digest is of "as shot", the pipe delivers "as shot +
    // half a rating", and the source ends as "as shot + rating". What was copied matches neither
    // the job nor the source as it stands.
    const BackupJob job(gate.path(), backup + QStringLiteral("/a.jpg"), digest("as shot"), std::nullopt, 7);
    queue->add({job});
    // The copy reads a torn mix while the program saves the photo anew under its name.
    gate.feed("as shot + half a rating", [&] {
        // Written beside the pipe and renamed over it, since writing to the pipe's own name would
        // feed the copy. The waiting copy keeps the old pipe, while looking up the path again
        // finds the new file.
        const QString saved = sources + QStringLiteral("/a.jpg.new");
        write(saved, "as shot + rating");
        ASSERT_EQ(::rename(QFile::encodeName(saved).constData(), QFile::encodeName(gate.path()).constData()), 0);
    });
    settle();

    struct stat info;
    // lstat() does not follow links, so it succeeds for anything that bears the target's name,
    // even a dangling link.
    EXPECT_NE(::lstat(QFile::encodeName(job.target).constData(), &info), 0) << "a copy matching nothing was kept";
    EXPECT_TRUE(visibleFiles(backup).isEmpty());
    const QList<Notification> done = notices.named(BackupQueue::jobDone);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().userInfo.value(QStringLiteral("error")).toString(),
              QString::fromUtf8(VerifiedCopy::Failure::mismatch(job.target).what()));
    // Unlike a vanished source, this one can still be backed up, so the job stays in the journal
    // and counts as failed until a retry.
    EXPECT_EQ(journalJobs(), QList<BackupJob>{job});
    EXPECT_EQ(queue->failedCount(), 1);
}
