// Live Ingest with a short settle time, so its rounds run in the default suite; the slow
// tests wait on the real three seconds. The settle time itself is checked by what each
// new file schedules, never by how long a round took to come.
#include "tests/Korvelo/IngestModel/LiveFixture.h"

namespace {

class IngestLiveQuick : public LiveFixture
{
protected:
    int settleTime() const override { return 200; }

    // New photos arrive in one step, as a folder moved in whole, so the watch reports them
    // in one event however busy the machine is.
    void moveInPhotos(const QStringList &names)
    {
        const QString staging = m_base + "/Staging/101CANON";
        QDir().mkpath(staging);
        for (const QString &name : names)
            addPhoto(name, staging);
        ASSERT_TRUE(QDir().rename(staging, m_folder + "/DCIM/101CANON"));
    }
};

} // namespace

TEST_F(IngestLiveQuick, newPhotosAreIngestedInOneRoundOnceTheySettle)
{
    EXPECT_EQ(m_model->live().status(), "Live Ingest is watching Tether. New photos are copied as they arrive.");
    moveInPhotos({"NEW_1.JPG", "NEW_2.JPG", "NEW_3.JPG"});
    ASSERT_TRUE(rounds(2));
    ASSERT_TRUE(roundDone(3));
    ASSERT_TRUE(settled(*m_model));
    EXPECT_EQ(m_rounds->count(), 2);
    EXPECT_EQ(copies(), 5);
    EXPECT_EQ(m_model->live().status(), "Live Ingest is watching Tether. 3 new photos copied so far.");
}

TEST_F(IngestLiveQuick, aChangeWhileARunCopiesWaitsForTheRunToEnd)
{
    m_model->setRunState(true, false); // another ingest of this window is copying
    m_settling->clear();
    addPhoto("NEW_1.JPG");
    // The report, then the settle time running out during the run: it starts again
    // instead of a round.
    ASSERT_TRUE(Wait::until([&] { return m_settling->count() >= 2; }));
    EXPECT_EQ(m_rounds->count(), 1);
    m_model->setRunState(false, true);
    ASSERT_TRUE(rounds(2));
    ASSERT_TRUE(roundDone(1));
    EXPECT_EQ(m_model->live().status(), "Live Ingest is watching Tether. 1 new photo copied so far.");
}

TEST_F(IngestLiveQuick, aWatchedFolderThatVanishesStartsNothing)
{
    QDir(m_folder).removeRecursively();
    ASSERT_TRUE(rounds(2));
    ASSERT_TRUE(settled(*m_model));
    EXPECT_FALSE(m_model->isRunning());
    EXPECT_EQ(copies(), 2);
}

TEST_F(IngestLiveQuick, switchingOffClearsTheStatusAndTheWatchAtOnce)
{
    m_model->options().setLiveIngest(false);
    EXPECT_FALSE(m_model->live().isWatching());
    EXPECT_FALSE(m_model->live().status());
    EXPECT_FALSE(m_model->live().isSettling());
    EXPECT_TRUE(m_model->live().folders().isEmpty());
}

// Each new file moves the round to the settle time after that file's own event: the watch
// reports it only after its latency, and that wait is part of the settle time, not added
// to it. A file after the report of another starts the settle time again.
TEST_F(IngestLiveQuick, eachNewFileSchedulesTheRoundTheSettleTimeAfterItsOwnEvent)
{
    m_model->live().setSettleTime(LiveIngest::liveSettleMs);
    // The watch holds each report back by its latency; Qt's coarse timers may fire it a
    // little early (up to 5%), so half of it is the least that has surely passed.
    const int surelyHeldBack = LiveIngest::watchLatencyMs / 2;
    const QString staging = m_base + "/Staging";
    QDir().mkpath(staging);
    for (const QString name : {"NEW_1.JPG", "NEW_2.JPG", "NEW_3.JPG"}) {
        SCOPED_TRACE(name.toStdString());
        const QString written = addPhoto(name, staging);
        m_settling->clear();
        // One event for the whole file: the time it arrived is the time of its move.
        ASSERT_TRUE(QFile::rename(written, m_folder + "/DCIM/100CANON/" + name));
        ASSERT_TRUE(Wait::until([&] { return !m_settling->isEmpty(); }));
        EXPECT_TRUE(m_model->live().isSettling());
        EXPECT_LE(m_model->live().settleInterval(), LiveIngest::liveSettleMs - surelyHeldBack);
        EXPECT_GE(m_model->live().settleInterval(), 0);
    }
    m_model->live().stop();
}
