// Live Ingest waits three seconds of quiet before each round: these tests wait on real
// settle timers.
#include "tests/Korvelo/IngestModel/LiveFixture.h"

namespace {

using IngestLive = LiveFixture;

} // namespace

TEST_F(IngestLive, photosArrivingOneAfterAnotherAreIngestedInOneRoundOnceTheySettle)
{
    EXPECT_EQ(m_model->live().status(), "Live Ingest is watching Tether. New photos are copied as they arrive.");
    for (const QString name : {"NEW_1.JPG", "NEW_2.JPG", "NEW_3.JPG"}) {
        m_settling->clear();
        addPhoto(name);
        // Each report starts the settle time again; no round starts meanwhile.
        ASSERT_TRUE(m_settling->wait(10000));
        EXPECT_EQ(m_rounds->count(), 1);
    }
    ASSERT_TRUE(m_rounds->wait(10000));
    ASSERT_TRUE(Wait::until([&] { return m_model->live().copied() == 3 && !m_model->live().isRound(); }, std::chrono::seconds(30)));
    EXPECT_EQ(m_rounds->count(), 2);
    EXPECT_EQ(copies(), 5);
    EXPECT_EQ(m_model->live().status(), "Live Ingest is watching Tether. 3 new photos copied so far.");
}

TEST_F(IngestLive, aChangeWhileARunCopiesWaitsForTheRunToEnd)
{
    m_model->setRunState(true, false); // another ingest of this window is copying
    addPhoto("NEW_1.JPG");
    ASSERT_TRUE(m_settling->wait(10000));
    m_settling->clear();
    // The settle time runs out during the run: it starts again instead of a round.
    ASSERT_TRUE(m_settling->wait(10000));
    EXPECT_EQ(m_rounds->count(), 1);
    m_model->setRunState(false, true);
    ASSERT_TRUE(m_rounds->wait(10000));
    ASSERT_TRUE(Wait::until([&] { return m_model->live().copied() == 1 && !m_model->live().isRound(); }, std::chrono::seconds(30)));
    EXPECT_EQ(m_model->live().status(), "Live Ingest is watching Tether. 1 new photo copied so far.");
}

TEST_F(IngestLive, aWatchedFolderThatVanishesStartsNothing)
{
    QDir(m_folder).removeRecursively();
    ASSERT_TRUE(m_rounds->wait(10000));
    ASSERT_TRUE(settled(*m_model));
    EXPECT_FALSE(m_model->isRunning());
    EXPECT_EQ(copies(), 2);
}

TEST_F(IngestLive, switchingOffClearsTheStatusAndTheWatchAtOnce)
{
    m_model->options().setLiveIngest(false);
    EXPECT_FALSE(m_model->live().isWatching());
    EXPECT_FALSE(m_model->live().status());
    EXPECT_FALSE(m_model->live().isSettling());
    EXPECT_TRUE(m_model->live().folders().isEmpty());
}
