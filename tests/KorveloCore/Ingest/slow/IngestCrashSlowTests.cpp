// An ingest of a card of about 200 files with a backup drive, killed at many points and
// run again: after every kill each copy the ledger vouches for is backed up or pending,
// and the run that finishes the card calls it done only with every card file once on the
// primary drive and once on the backup.
#include "tests/KorveloCore/Ingest/IngestCrashFixture.h"

namespace {

// One kill of the ingest process: by itself as copy `copy` lands (before its backup job
// and its ledger line), or by the test once `verified` files were reported (anywhere
// after a ledger line: callbacks, more copies, backups under way).
struct Kill
{
    std::optional<int> copy;
    std::optional<int> verified;
};

struct Trial
{
    const char *name;
    QList<Kill> kills;
};

void PrintTo(const Trial &trial, std::ostream *out)
{
    *out << trial.name;
}

class IngestCrashSlow : public IngestCrashFixture, public testing::WithParamInterface<Trial>
{
protected:
    void SetUp() override { ASSERT_GE(makeCard(99), 200); }
};

} // namespace

TEST_P(IngestCrashSlow, EveryCardFileEndsOnceOnBothDrivesAndOnlyThenIsTheCardDone)
{
    for (const Kill &kill : GetParam().kills) {
        ASSERT_FALSE(ingest(kill.copy, kill.verified)) << "the ingest ended before it could be killed";
        expectEveryRecordedCopyBackedUpOrPending();
    }
    EXPECT_EQ(ingest(), "done");
    expectEveryCardFileOnBothDrivesOnce();
    EXPECT_EQ(ingest(), "done");
    expectEveryCardFileOnBothDrivesOnce();
}

INSTANTIATE_TEST_SUITE_P(
    Kills, IngestCrashSlow,
    testing::Values(Trial{"AtTheFirstCopy", {{1, {}}}},
                    Trial{"AtTheLastCopies", {{190, {}}, {8, {}}}},
                    Trial{"AtEveryFewCopies", {{5, {}}, {17, {}}, {2, {}}, {40, {}}, {11, {}}, {63, {}}}},
                    Trial{"AfterVerifiedFiles", {{{}, 4}, {{}, 30}, {{}, 1}, {{}, 75}}},
                    Trial{"BothWaysInTurn", {{9, {}}, {{}, 12}, {23, {}}, {{}, 50}, {3, {}}, {{}, 2}}}),
    [](const testing::TestParamInfo<Trial> &info) { return std::string(info.param.name); });
