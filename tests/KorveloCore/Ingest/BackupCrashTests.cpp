// The backup queue killed at a few random moments on a chosen drive: the short form of the
// slow suite's twenty-five, in every run.
#include "tests/KorveloCore/Ingest/BackupCrashFixture.h"

TEST_F(BackupCrash, KilledAtFourRandomMomentsOnAChosenDriveLosesNothing)
{
    killAtRandomMoments(4);
}
