// The read-only state and the texts the windows show.
#include "tests/KorveloCore/Ingest/BackupQueueFixture.h"
#include "tests/KorveloCore/Ingest/BackupTestPrinting.h"

#include <QDir>

namespace {

using BackupStatusTest = BackupQueueTest;

} // namespace

// Sidecar jobs count as changes of their drive only. The general status text, the photo counts and
// the busy flag ignore them, so `upToDate` on the drive's state is what reveals them here.
TEST_F(BackupStatusTest, SidecarsAloneShowOnTheirDriveButNotInTheStatusLine)
{
    makeQueue()->hold();
    queue->add({mirrorJob(QStringLiteral("a.xmp"), "a"), mirrorJob(QStringLiteral("b.xmp"), "b")});
    EXPECT_EQ(queue->statusText(), std::nullopt);
    EXPECT_EQ(queue->waiting(), (BackupQueue::Waiting{0, 0}));
    const BackupQueue::DriveState state = queue->state(backup);
    EXPECT_EQ(state.changes, 2);
    EXPECT_EQ(state.photos, 0);
    EXPECT_FALSE(state.upToDate());
    EXPECT_TRUE(state.connected);
    EXPECT_FALSE(queue->isBusy());
}

// The unplugged drive is named while its photo is the only one waiting; as soon as photos for a
// mounted drive join, the text counts just those.
TEST_F(BackupStatusTest, MountedDrivesAreCountedAndUnpluggedOnesNamedOnlyWhenNothingElseWaits)
{
    AbsentDrive away;
    makeQueue()->hold();
    queue->add({hashedJob(QStringLiteral("away.jpg"), "x", away.path())});
    EXPECT_EQ(queue->statusText(), QStringLiteral("Backup waiting for %1 to be plugged in: 1 photos").arg(away.name()));
    EXPECT_EQ(queue->waiting(), (BackupQueue::Waiting{1, 0}));

    queue->add({hashedJob(QStringLiteral("a.jpg"), "a"), hashedJob(QStringLiteral("b.jpg"), "b")});
    EXPECT_EQ(queue->statusText(), QStringLiteral("Backing up: 2 left"));
    // The first number is the photos waiting on any drive, the second those that can be copied
    // now: one away plus two here gives 3 and 2.
    EXPECT_EQ(queue->waiting(), (BackupQueue::Waiting{3, 2}));
    EXPECT_TRUE(queue->isBusy());
    QStringList drives{BackupQueue::drive(backup), away.path()};
    // The result is expected in sorted order, and which temporary path comes first can differ
    // between runs.
    drives.sort();
    EXPECT_EQ(queue->drivesInUse(), drives);
}

// Both copies are made to fail by what already stands at their targets, which is put there before
// the release lets copying start.
TEST_F(BackupStatusTest, FailedCopiesOfBothKindsAreCountedTogether)
{
    makeQueue()->hold();
    const BackupJob photo = hashedJob(QStringLiteral("a.jpg"), "new");
    const BackupJob sidecar = mirrorJob(QStringLiteral("a.xmp"), "sidecar");
    QDir().mkpath(backup);
    // Other bytes under the photo's name: the copy has to fail rather than overwrite them.
    write(photo.target, "a different photo");
    // A folder with something in it stands where the sidecar file should go, so no file can take
    // its place.
    QDir().mkpath(sidecar.target + QStringLiteral("/in the way"));
    queue->add({photo, sidecar});
    queue->release();
    settle();

    EXPECT_EQ(queue->failedCount(), 2);
    EXPECT_EQ(queue->statusText(), QStringLiteral("Backup: 2 failed, will try again"));
    const BackupQueue::DriveState state = queue->state(backup);
    EXPECT_EQ(state.failedPhotos, 1);
    EXPECT_EQ(state.failedChanges, 1);
    EXPECT_FALSE(state.full);
    // The failed photo still waits, hence 1, but is not among those being copied, hence 0. The
    // failed sidecar is in neither number.
    EXPECT_EQ(queue->waiting(), (BackupQueue::Waiting{1, 0}));
}

// Folders match by whole path components, on the source side as well as the target side.
TEST_F(BackupStatusTest, PendingJobsAreFoundUnderAFolderHoweverItIsWritten)
{
    makeQueue()->hold();
    const BackupJob job = hashedJob(QStringLiteral("Shoot/Day 1/a.jpg"), "a");
    queue->add({job});
    struct Row
    {
        const char *name;
        QString folder;
        bool found;
    };
    // "Shoot/Day 1/../../Shoot" comes down to "Shoot" and matches. "Sho" is merely a leading part
    // of the name, which a plain text prefix test would wrongly accept. The file's own path is no
    // folder above it.
    const Row rows[] = {
        {"target folder", backup + QStringLiteral("/Shoot"), true},
        {"with trailing slash", backup + QStringLiteral("/Shoot/"), true},
        {"with dot-dot", backup + QStringLiteral("/Shoot/Day 1/../../Shoot"), true},
        {"source folder", sources + QStringLiteral("/Shoot/Day 1"), true},
        {"a sibling with a longer name", backup + QStringLiteral("/Sho"), false},
        {"the file itself", job.target, false},
        {"elsewhere", dir.filePath(QStringLiteral("other")), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(queue->hasPending(row.folder), row.found);
    }
}

TEST_F(BackupStatusTest, GroupsProgressAndTimeLeftCountThisRunOnly)
{
    makeQueue();
    EXPECT_EQ(queue->timeLeft(), std::nullopt);
    // Nothing queued gives 0, not a division by zero.
    EXPECT_EQ(queue->fraction(), 0);
    queue->hold();
    BackupJob first = hashedJob(QStringLiteral("a.jpg"), QByteArray(1000, 'a'));
    first.group = QStringLiteral("RUN|0");
    BackupJob second = hashedJob(QStringLiteral("b.jpg"), QByteArray(3000, 'b'));
    second.group = QStringLiteral("RUN|1");
    queue->add({first, second, mirrorJob(QStringLiteral("c.xmp"), "c")});
    EXPECT_EQ(queue->waiting(QStringLiteral("RUN|0")), 1);
    // Groups are compared whole: "RUN" does not collect "RUN|0" and "RUN|1".
    EXPECT_EQ(queue->waiting(QStringLiteral("RUN")), 0);

    queue->release();
    settle();
    EXPECT_EQ(queue->waiting(QStringLiteral("RUN|1")), 0);
    EXPECT_EQ(queue->fraction(), 1.0);
    // The two photos come to 4,000 bytes, far below the 50,000,000 that the table below still
    // treats as too little for an estimate.
    EXPECT_EQ(queue->timeLeft(), std::nullopt) << "an estimate from too few bytes";
}

TEST(BackupTimeLeft, EstimateFromTheRateSoFar)
{
    // `queued` includes what is already done, so the bytes left are `queued` minus `done`;
    // `seconds` is the time spent so far.
    struct Row
    {
        const char *name;
        qint64 queued;
        qint64 done;
        double seconds;
        std::optional<QString> text;
    };
    // 100,000,000 bytes done in 100 seconds: 1,000,000 bytes a second.
    const Row rows[] = {
        {"too little done", 900'000'000, 50'000'000, 1, std::nullopt},
        {"59.5 seconds left", 159'500'000, 100'000'000, 100, QStringLiteral("under a minute")},
        {"60 seconds left", 160'000'000, 100'000'000, 100, QStringLiteral("about 1 min")},
        {"61 seconds left", 161'000'000, 100'000'000, 100, QStringLiteral("about 2 min")},
        {"replayed jobs beyond what was queued", 10, 100'000'000, 100, QStringLiteral("under a minute")},
        {"no rate yet", 200'000'000, 100'000'000, 0, QStringLiteral("about 1666667 min")},
    };
    // Minutes are rounded up: 161,000,000 minus 100,000,000 leaves 61 seconds, shown as 2 minutes,
    // while anything below 60 seconds is "under a minute". A negative remainder reads the same
    // way. With no time elapsed the rate counts as one byte a second, so 100,000,000 bytes give
    // 1,666,667 minutes.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BackupQueue::timeLeft(row.queued, row.done, row.seconds), row.text);
    }
}
