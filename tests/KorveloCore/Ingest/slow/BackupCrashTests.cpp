// The backup queue killed again and again, over whole runs of 200 jobs (see the fixture).
#include "tests/KorveloCore/Ingest/BackupCrashFixture.h"


TEST_F(BackupCrash, KilledAgainAndAgainLosesAndDuplicatesNothing)
{
    ASSERT_FALSE(run({QStringLiteral("add"), sources, targets, QString::number(jobCount)}, 80))
        << "the queue finished before it could be killed";
    expectNothingLost();

    for (int wait : {40, 120, 250}) {
        SCOPED_TRACE(wait);
        if (run({QStringLiteral("resume")}, wait))
            break;
        expectNothingLost();
    }
    ASSERT_TRUE(run({QStringLiteral("resume")}, 0));
    expectNothingLost();
    expectAllBackedUpOnce();
}

TEST_F(BackupCrash, KilledAtTwentyFiveRandomMomentsOnAChosenDriveLosesNothing)
{
    killAtRandomMoments(25);
}
