// An ingest process killed the moment a copy is in place, before its backup is journalled
// or the ledger records it, then run again.
#include "tests/KorveloCore/Ingest/IngestCrashFixture.h"

using IngestCrash = IngestCrashFixture;

TEST_F(IngestCrash, KilledBetweenACopyAndItsJournalLineTheNextRunFinishesTheCard)
{
    makeCard(8);
    ASSERT_FALSE(ingest(3)) << "the ingest ended before its third copy";
    EXPECT_GE(filesBelow(primary()).size(), 3);
    expectEveryRecordedCopyBackedUpOrPending();

    EXPECT_EQ(ingest(), "done");
    expectEveryCardFileOnBothDrivesOnce();
    EXPECT_EQ(ingest(), "done"); // nothing left to do, and nothing doubled by doing it
    expectEveryCardFileOnBothDrivesOnce();
}
