// Adding jobs, the journal behind them, replay at start, holds and notifications.
#include "tests/KorveloCore/Ingest/BackupJournalLines.h"
#include "tests/KorveloCore/Ingest/BackupQueueFixture.h"
#include "tests/support/BackupTestMount.h"
#include "tests/KorveloCore/Ingest/BackupTestPrinting.h"

#include "KorveloCore/Ingest/Backup/BackupJournal.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using BackupQueueAdd = BackupQueueTest;
using BackupQueueReplay = BackupQueueTest;
using BackupQueueHold = BackupQueueTest;

using BackupJournalLines::minus;
using BackupJournalLines::plus;

} // namespace

// An empty list still goes through the change notice: no job is announced, none is dropped and no
// journal file appears.
TEST_F(BackupQueueAdd, EmptyListWritesNothingButStillReportsAChange)
{
    makeQueue()->add({});
    // Waiting here also runs the event loop, without which the two emptiness checks below would
    // pass whatever had been posted.
    EXPECT_TRUE(notices.waitFor(BackupQueue::changed, 1));
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_TRUE(notices.named(BackupQueue::jobsAdded).isEmpty());
    EXPECT_TRUE(notices.named(BackupQueue::jobsDropped).isEmpty());
}

// Two unhashed jobs for one target in a single call: the later one takes over, and both steps show
// in the journal and in the notices.
TEST_F(BackupQueueAdd, NewerSidecarReplacesTheOlderInTheSameCall)
{
    // Held, so that no copy finishes and takes its job off the journal before the text is
    // compared.
    makeQueue()->hold();
    const BackupJob first = mirrorJob(QStringLiteral("a.xmp"), "one");
    BackupJob second = first;
    // Source and target stay the same; only the id tells the two jobs apart.
    second.id = QUuid::createUuid();
    queue->add({first, second});

    // The replaced job is written and then taken back, so a replay of these three lines leaves
    // only the second job pending.
    EXPECT_EQ(journalText(), plus(first) + minus(first) + plus(second));
    ASSERT_TRUE(notices.waitFor(BackupQueue::jobsAdded, 1));
    EXPECT_EQ(notices.jobsOf(BackupQueue::jobsDropped), QList<BackupJob>{first});
    // The first job is announced as added although the same call drops it, so an observer that
    // keeps a tally has to handle both notices.
    EXPECT_EQ(notices.jobsOf(BackupQueue::jobsAdded), (QList<BackupJob>{first, second}));
    EXPECT_EQ(queue->state(backup).changes, 1);
}

// A job without a hash gives way to a hashed one for the same target, while two hashed jobs with
// different ids both stay.
TEST_F(BackupQueueAdd, HashedCopyOfATargetWinsOverSidecarCopies)
{
    makeQueue()->hold();
    const BackupJob photo = hashedJob(QStringLiteral("a.jpg"), "photo");
    // Built for the photo's own source and target but with its optional values empty, which makes
    // it the weaker of the two.
    const BackupJob sameTarget(photo.source, photo.target, std::nullopt, std::nullopt, 10);
    BackupJob secondPhoto = photo;
    secondPhoto.id = QUuid::createUuid();
    queue->add({photo});
    queue->add({sameTarget});
    queue->add({secondPhoto});

    // Three calls leave two jobs. The unhashed one is neither journalled nor announced, and the
    // second hashed job joins the first instead of replacing it, hence two photos in the count
    // below.
    EXPECT_EQ(journalJobs(), (QList<BackupJob>{photo, secondPhoto}));
    ASSERT_TRUE(notices.waitFor(BackupQueue::jobsAdded, 2));
    EXPECT_EQ(notices.jobsOf(BackupQueue::jobsAdded), (QList<BackupJob>{photo, secondPhoto}));
    EXPECT_EQ(queue->state(backup).photos, 2);
}

// The id decides what counts as the same job. The job is offered four times, twice within one
// call, and gives one journal line, one count and one notice; the test above shows that a fresh id
// makes it a job of its own.
TEST_F(BackupQueueAdd, JobAddedAgainIsQueuedJournalledAndAnnouncedOnce)
{
    makeQueue()->hold();
    const BackupJob job = hashedJob(QStringLiteral("a.jpg"), "photo");
    queue->add({job});
    queue->add({job});
    queue->add({job, job});

    EXPECT_EQ(journalText(), plus(job));
    EXPECT_EQ(queue->state(backup).photos, 1);
    EXPECT_EQ(queue->waiting(), (BackupQueue::Waiting{1, 1}));
    // "changed" is posted after every "added" of these calls.
    ASSERT_TRUE(notices.waitFor(BackupQueue::changed, 1));
    EXPECT_EQ(notices.named(BackupQueue::jobsAdded).size(), 1);
    EXPECT_EQ(notices.jobsOf(BackupQueue::jobsAdded), QList<BackupJob>{job});
}

// A journal that cannot be written is an error for the caller, not a refusal of the job: `add`
// throws, yet the copy goes ahead. A caller that catches the failure must not assume that nothing
// was queued.
TEST_F(BackupQueueAdd, JournalFailureReachesTheCallerAndTheJobIsStillCopied)
{
    const QString readOnly = dir.filePath(QStringLiteral("readonly"));
    // The mount lasts as long as this variable, so it has to stay in scope until the last check.
    std::optional<BackupTestMount> mount = BackupTestMount::mount(readOnly, QStringLiteral("1m"));
    if (!mount || !mount->remountReadOnly())
        GTEST_SKIP() << "cannot mount a read-only tmpfs here (needs root)";
    // Set before makeQueue(), which takes no arguments and builds the queue on the fixture's
    // journal path.
    journal = readOnly + QStringLiteral("/Pending backups.txt");
    makeQueue();
    const BackupJob job = hashedJob(QStringLiteral("a.jpg"), "photo");
    try {
        queue->add({job});
        // Reached only when `add` returns without throwing.
        ADD_FAILURE() << "a journal that cannot be written was reported as written";
    } catch (const BackupJournal::Failure &failure) {
        EXPECT_EQ(failure.error(), EROFS);
    }
    settle();
    EXPECT_EQ(contents(job.target), "photo");
}

// Reading the journal and starting to copy are separate steps: making the queue restores the jobs
// and rewrites the file, and copying waits for `schedule`.
TEST_F(BackupQueueReplay, LeftoverJobsComeBackAndTheJournalIsCompacted)
{
    const BackupJob a = hashedJob(QStringLiteral("a.jpg"), "a");
    const BackupJob b = mirrorJob(QStringLiteral("b.xmp"), "b");
    const BackupJob c = hashedJob(QStringLiteral("c.jpg"), "c");
    QDir().mkpath(QFileInfo(journal).absolutePath());
    // Job a is added and later removed, so it is no longer pending. The damaged line is passed
    // over without ending the read, since c, which comes after it, must survive.
    write(journal, plus(a) + plus(b) + "damaged line\n" + plus(c) + minus(a));

    makeQueue();
    // Checked before anything is scheduled: the shorter text comes from making the queue, not from
    // finished copies.
    EXPECT_EQ(journalText(), plus(b) + plus(c));
    const BackupQueue::DriveState state = queue->state(backup);
    EXPECT_EQ(state.photos, 1);
    EXPECT_EQ(state.changes, 1);
    EXPECT_FALSE(QFile::exists(c.target)) << "a new queue started copying before it was asked";

    queue->schedule(true);
    settle();
    EXPECT_EQ(contents(b.target), "b");
    EXPECT_EQ(contents(c.target), "c");
    // Finished copies leave the journal, so the next start would not repeat them.
    EXPECT_TRUE(journalJobs().isEmpty());
    EXPECT_TRUE(queue->state(backup).upToDate());
}

// Lines journalled before jobs kept their drive, replayed with no drive remembered but
// where a row says: an empty folder on its parent's file system where the target's
// folders would be is the mount point an unplugged drive left behind, and the job waits
// for a drive there; a drive remembered for the target goes first.
TEST_F(BackupQueueReplay, OlderLinesGoByTheRememberedDriveThenByAnEmptyMountPoint)
{
    struct Row
    {
        const char *name;
        QString target;       // below the row's folder
        QString emptyFolder;  // made below the row's folder, where given
        bool otherFile;       // the row's folder holds a file
        bool remembered;      // the row's folder is a drive, remembered and plugged in
        QString waitsFor;     // the folder whose drive the job waits for; none: copied
    };
    // In the third row the nearest existing folder above the target is the empty row folder
    // itself, so the job waits for a drive named row3. In the fourth it is the empty Jobs folder,
    // though its parent holds a file. The fifth has the same empty Jobs folder, but the remembered
    // drive is plugged in and decides first, so the file is copied.
    const Row rows[] = {
        {"beside other files", "a.jpg", {}, true, false, {}},
        {"its folders missing below a folder with files", "Jobs/2024/a.jpg", {}, true, false, {}},
        {"its folders missing below an empty folder", "Jobs/a.jpg", {}, false, false, "."},
        {"its folders missing below an empty subfolder", "Jobs/2024/a.jpg", "Jobs", true, false, "Jobs"},
        {"below an empty folder on a remembered drive", "Jobs/2024/a.jpg", "Jobs", false, true, {}},
    };
    int number = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a folder of its own, as a file left by an earlier row would change whether
        // the folder counts as empty.
        const QString folder = dir.filePath(QStringLiteral("row%1").arg(++number));
        // With no emptyFolder the path ends in a slash and just the row's folder is made.
        QDir().mkpath(folder + QLatin1Char('/') + row.emptyFolder);
        if (row.otherFile)
            write(folder + QStringLiteral("/other.jpg"), "other");
        Volumes &volumes = Volumes::shared();
        if (row.remembered) {
            // The drive enters the mount table first and is remembered second, so it is plugged in
            // at the moment it is remembered.
            volumes.setFakeMounts(volumes.mounts() << fakeMount(folder, QStringLiteral("exfat")));
            volumes.rememberDriveOf(folder);
        }
        const BackupJob job = hashedJob(row.target, QByteArray(row.name), folder);
        QDir().mkpath(QFileInfo(journal).absolutePath());
        write(journal, olderLines({job}));

        makeQueue();
        queue->schedule(true);
        settle();
        if (row.waitsFor.isEmpty()) {
            EXPECT_EQ(contents(job.target), QByteArray(row.name));
        } else {
            // cleanPath turns "row3/." into "row3"; without it the name taken from the path would
            // be a dot.
            const QString waitedFor = QFileInfo(QDir::cleanPath(folder + QLatin1Char('/') + row.waitsFor)).fileName();
            EXPECT_FALSE(QFile::exists(job.target));
            EXPECT_EQ(queue->statusText(), QStringLiteral("Backup waiting for %1 to be plugged in: 1 photos").arg(waitedFor));
        }
        // The queue is idle and gone before the mount table and the remembered drives are reset;
        // otherwise the next row would start with this row's drive, or a running copy would see
        // its drive change.
        queue->waitUntilIdle();
        queue.reset();
        volumes.useRealMounts();
        Defaults::standard().remove(Volumes::rememberedDrivesKey);
    }
}

TEST_F(BackupQueueReplay, JournalWithNothingPendingBecomesEmpty)
{
    const BackupJob a = mirrorJob(QStringLiteral("a.xmp"), "a");
    QDir().mkpath(QFileInfo(journal).absolutePath());
    // A removal with no matching addition, an addition with no job in it, and plain garbage: none
    // of them yields a pending job.
    write(journal, minus(a) + "+\t\n" + "garbage\n");
    makeQueue();
    // The file is emptied, not deleted.
    EXPECT_TRUE(QFile::exists(journal));
    EXPECT_EQ(journalText(), QByteArray());
}

// Holds are counted, so two need two releases. Holding stops the copying only: jobs added
// meanwhile are journalled and counted at once.
TEST_F(BackupQueueHold, HeldQueueJournalsAndCountsButCopiesOnlyAfterTheLastRelease)
{
    makeQueue();
    queue->hold();
    queue->hold();  // two ingests at once
    const BackupJob job = hashedJob(QStringLiteral("a.jpg"), "photo");
    queue->add({job});
    EXPECT_EQ(journalJobs(), QList<BackupJob>{job});
    EXPECT_EQ(queue->state(backup).photos, 1);

    queue->release();  // the first ingest finishes: the other still copies
    EXPECT_TRUE(queue->isHeld());
    // Gives a copy started by mistake the time to finish, so that the missing target means
    // something.
    settle();
    EXPECT_FALSE(QFile::exists(job.target));

    queue->release();
    EXPECT_FALSE(queue->isHeld());
    settle();
    EXPECT_EQ(contents(job.target), "photo");
    queue->release();  // one release too many changes nothing
    EXPECT_FALSE(queue->isHeld());
}

TEST_F(BackupQueueAdd, NotificationsArriveOnTheMainThreadAndChangesAreCoalesced)
{
    makeQueue();
    // Atomic because a notice delivered on the wrong thread would write it from there.
    std::atomic<bool> mainThreadOnly{true};
    QObject context;
    Notifications::center().observe(
        BackupQueue::jobDone, &context, [&](const Notification &notice) {
            if (!MainThread::isCurrent())
                mainThreadOnly = false;
            EXPECT_EQ(notice.sender.data(), queue.get());
        });

    // Copies finish on worker threads; their notices still reach a posting-thread
    // observer on the main thread.
    std::thread adder([&] {
        for (int i = 0; i < 5; ++i)
            queue->add({mirrorJob(QStringLiteral("s%1.xmp").arg(i), "x")});
    });
    // After the join all five jobs are in the queue, so `settle` cannot return between two
    // additions.
    adder.join();
    settle();
    EXPECT_TRUE(mainThreadOnly.load());
    EXPECT_EQ(notices.named(BackupQueue::jobDone).size(), 5);

    // While the main thread is busy, any number of changes make one notification.
    ASSERT_TRUE(notices.waitFor(BackupQueue::changed, 1));
    // The condition is never true, so this simply runs the event loop for 100 ms. Late changes
    // from the copies arrive now and are cleared, instead of being counted below.
    Wait::until([] { return false; }, std::chrono::milliseconds(100));  // the copies' last ones
    notices.clear();
    // Held, so that finishing copies add no changes of their own to the twenty.
    queue->hold();
    for (int i = 0; i < 20; ++i)
        queue->add({mirrorJob(QStringLiteral("t%1.xmp").arg(i), "x")});
    ASSERT_TRUE(notices.waitFor(BackupQueue::changed, 1));
    // One notice has already come; this extra time lets a wrongly posted second one show up.
    Wait::until([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(notices.named(BackupQueue::changed).size(), 1);
    queue->add({});
    // Two in total, because the earlier notice was not cleared. It shows that merging ends once a
    // notice is delivered and later changes are still reported.
    EXPECT_TRUE(notices.waitFor(BackupQueue::changed, 2));
}

TEST_F(BackupQueueAdd, SharedQueueJournalsInTheSupportFolderUntilReplaced)
{
    const std::shared_ptr<BackupQueue> shared = BackupQueue::shared();
    // Relies on XDG_DATA_HOME being set for the test run.
    EXPECT_EQ(shared->url(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Korvelo/Pending backups.txt"));
    EXPECT_EQ(BackupQueue::shared(), shared);

    BackupQueue::setShared(makeQueue());
    EXPECT_EQ(BackupQueue::shared(), queue);
    // Gives up the shared reference to the fixture's queue, whose journal lies in a temporary
    // folder that goes away with this test.
    BackupQueue::setShared(nullptr);
}
